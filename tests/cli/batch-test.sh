#!/usr/bin/env bash
# Several files in one run of the tool: one password and one key for all, a
# line for each file, a summary, and the most serious status of any file. A
# file that is refused or fails is left as it was and the others are done.
# usage: batch-test.sh TOOL   (a program that runs the tool; SW_TOOL_SYSTEM=windows
#        when the tool runs under Wine)
set -u
program=$(realpath "$1")
tool() { "$program" "$@"; }

work=$(mktemp -d) said=$(mktemp -d)
trap 'rm -rf "$work" "$said"' EXIT
. "$(dirname "$0")/tool-run.sh"
cd "$work" || exit 1
exec 3>&1

printf 'Lösenord 1\n' >pw
# Three plain files, their encrypted forms, and a damaged one of each (a byte
# of the body changed), made once.
mkdir plain encrypted damaged
for i in 1 2 3; do head -c $((3000 * i + 7)) /dev/urandom >"plain/$i"; done
run encrypt --password-file pw --output-dir encrypted plain/1 plain/2 plain/3 >/dev/null 2>&1 ||
  echo "FAIL: could not make the encrypted files"
for i in 1 2 3; do
  cp "encrypted/$i" "damaged/$i"
  printf '\x55' | dd of="damaged/$i" bs=1 seek=100 conv=notrunc 2>/dev/null
done

# setup: one word per file a, b, c: P<n> plain n, E<n> encrypted n, D<n> damaged
# n, - no file. after: what each file is afterwards: same (as it was set up),
# enc (encrypted now), plain (the plain content of its setup's number), - none.
cases=(
  # name                   | setup    | command and options               | exit | after
  "all encrypted           | P1 P2 P3 | encrypt --yes                     | 0    | enc enc enc"
  "all decrypted           | E1 E2 E3 | decrypt --yes                     | 0    | plain plain plain"
  "one already encrypted   | P1 E2 P3 | encrypt --yes                     | 2    | enc same enc"
  "one missing             | P1 - P3  | encrypt --yes                     | 2    | enc - enc"
  "damaged in the middle   | E1 D2 E3 | decrypt --yes                     | 1    | plain same plain"
  "damaged first           | D1 E2 E3 | decrypt --yes                     | 1    | same same same"
  "refused, then damaged   | P1 D2 E3 | decrypt --yes                     | 1    | same same same"
  "verified                | E1 E2 E3 | verify                            | 0    | same same same"
  "one does not verify     | E1 D2 E3 | verify                            | 1    | same same same"
  "to a folder             | P1 P2 P3 | encrypt --output-dir ../out       | 0    | same same same"
  "-o with several files   | P1 P2 P3 | encrypt --yes -o ../out/x         | 2    | same same same"
  "no answer, no terminal  | P1 P2 P3 | encrypt                           | 2    | same same same"
)

setup_files() {
  rm -rf case && mkdir case out
  local name=a word
  for word in $1; do
    case $word in
      P*) cp "plain/${word#P}" "case/$name" ;;
      E*) cp "encrypted/${word#E}" "case/$name" ;;
      D*) cp "damaged/${word#D}" "case/$name" ;;
    esac
    name=$(echo "$name" | tr 'ab' 'bc')
  done
  cp -r case before
}

# is_state FILE WORD-OF-SETUP STATE
is_state() {
  case $3 in
    -) [ ! -e "case/$1" ] ;;
    same) cmp -s "case/$1" "before/$1" ;;
    enc) [ "$(head -c 8 "case/$1")" = '$$-EN-$$' ] && ! cmp -s "case/$1" "before/$1" ;;
    plain) cmp -s "case/$1" "plain/${2#?}" ;;
  esac
}

trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
for row in "${cases[@]}"; do
  IFS='|' read -r name setup command status after <<<"$row"
  name=$(trim "$name") status=$(trim "$status")
  setup_files "$setup"
  read -ra words <<<"$command"
  (cd case && run "${words[@]}" --password-file ../pw a b c) \
    >"$said/stdout" 2>"$said/stderr" </dev/null
  got=$?
  sed -i 's/\r$//' "$said/stdout" "$said/stderr"  # Windows ends its lines with CR LF
  check "$name: exit $status" [ "$got" = "$status" ] || { echo "  exit $got"; cat "$said/stderr"; }
  read -ra setups <<<"$setup"
  read -ra states <<<"$after"
  files=(a b c)
  for i in 0 1 2; do
    check "$name: ${files[$i]} ${states[$i]}" \
      is_state "${files[$i]}" "${setups[$i]}" "${states[$i]}"
  done
  check "$name: nothing else in the folder" \
    [ "$(ls -A case | tr '\n' ' ')" = "$(ls -A before | tr '\n' ' ')" ]
  rm -rf before
  # What the run said: a summary after a batch that ran, the reason for a stop.
  case $name in
    "all encrypted")
      check "$name: a line per file" [ "$(grep -c "^'[abc]': Done!" "$said/stdout")" = 3 ]
      check "$name: summary" grep -qx "encrypted: 3 of 3 files" "$said/stdout"
      # And back again with the same password, in one run.
      (cd case && run decrypt --yes --password-file ../pw a b c) >/dev/null 2>&1
      for i in 1 2 3; do
        f=$(echo "$i" | tr '123' 'abc')
        check "$name: $f back" cmp -s "case/$f" "plain/$i"
      done
      ;;
    "one already encrypted")
      check "$name: summary" grep -qx "encrypted: 2 of 3 files, 1 skipped" "$said/stdout"
      check "$name: names the file" grep -q "nothing was changed ('b')" "$said/stderr"
      ;;
    "damaged first")
      check "$name: says why" grep -q "no other file was tried" "$said/stderr"
      check "$name: names the others" grep -q "'b', 'c'" "$said/stderr"
      ;;
    "verified")
      check "$name: a line per file" [ "$(grep -c "matches this password" "$said/stdout")" = 3 ]
      ;;
    "to a folder")
      for f in a b c; do
        check "$name: out/$f encrypted" [ "$(head -c 8 "out/$f")" = '$$-EN-$$' ]
      done
      ;;
  esac
  rm -rf out
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
