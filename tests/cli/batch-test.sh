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

# Files named as a user names them in a shell. setup: NAME=P<n>, NAME=E<n> as
# above, NAME=T<n> the encrypted form of n with three bytes more (no body of
# any setting has that length, whatever the key), NAME/ a folder. The command
# runs in that folder, its words split and expanded there by the shell, with
# the password file after the command's name. after: NAME=STATE as above.
named=(
  # name                          | setup                      | command                         | exit | after
  "a file named --yes after --    | --yes=P1 a=P2 b=P3         | encrypt --yes -- --yes a b      | 0    | --yes=enc a=enc b=enc"
  "an option that names a file    | --yes=P1 a=P2 b=P3         | encrypt a b --yes               | 2    | --yes=same a=same b=same"
  "the shell's * with --yes       | --yes=P1 a=P2 b=P3         | encrypt *                       | 2    | --yes=same a=same b=same"
  "a language switch that names a file | --english=P1 a=P2     | encrypt --yes a --english       | 2    | --english=same a=same"
  "one file named three ways      | a=P1 sub/                  | encrypt --yes a ./a sub/../a    | 2    | a=same"
  "files that share a .TMP name   | r.doc=P1 r.pdf=P2 r.txt=P3 | encrypt --yes r.doc r.pdf r.txt | 0    | r.doc=enc r.pdf=enc r.txt=enc"
  "a file and its .TMP            | x.txt=E1 x.TMP=E2          | decrypt --yes x.txt x.TMP       | 2    | x.txt=same x.TMP=same"
  "damaged by its length first    | a=T1 b=E2 c=E3             | decrypt --yes a b c             | 1    | a=same b=plain c=plain"
  "--output-dir missing           | a=P1 b=P2                  | encrypt --output-dir gone a b   | 2    | a=same b=same"
  "--output-dir a file            | a=P1 b=P2 f=P3             | decrypt --output-dir f a b      | 2    | a=same b=same f=same"
)
# Windows takes these two names for one.
[ "${SW_TOOL_SYSTEM:-posix}" = windows ] ||
  named+=("names that differ in case | A=P1 a=P2 | encrypt --yes A a | 0 | A=enc a=enc")

declare -A setup_of
setup_named() {
  rm -rf case && mkdir case
  setup_of=()
  local word name kind
  for word in $1; do
    case $word in */) mkdir "case/$word" && continue ;; esac
    name=${word%=*} kind=${word##*=}
    setup_of[$name]=$kind
    case $kind in
      P*) cp "plain/${kind#P}" "case/$name" ;;
      E*) cp "encrypted/${kind#E}" "case/$name" ;;
      T*) { cat "encrypted/${kind#T}" && printf abc; } >"case/$name" ;;
    esac
  done
  cp -r case before
}

for row in "${named[@]}"; do
  IFS='|' read -r name setup command status after <<<"$row"
  name=$(trim "$name") status=$(trim "$status")
  setup_named "$setup"
  (cd case && set -- $command && verb=$1 && shift && run "$verb" --password-file ../pw "$@") \
    >"$said/stdout" 2>"$said/stderr" </dev/null
  got=$?
  sed -i 's/\r$//' "$said/stdout" "$said/stderr"
  check "$name: exit $status" [ "$got" = "$status" ] || { echo "  exit $got"; cat "$said/stderr"; }
  for word in $after; do
    file=${word%=*} state=${word##*=}
    check "$name: $file $state" is_state "$file" "${setup_of[$file]}" "$state"
  done
  check "$name: nothing else in the folder" \
    [ "$(ls -A case | tr '\n' ' ')" = "$(ls -A before | tr '\n' ' ')" ]
  case $name in
    "a file named --yes after --" | "files that share a .TMP name")
      read -ra files <<<"${command#encrypt --yes }"
      (cd case && run decrypt --yes --password-file ../pw "${files[@]}") >/dev/null 2>&1
      for word in $setup; do
        check "$name: ${word%=*} back" cmp -s "case/${word%=*}" "plain/${word##*=P}"
      done
      ;;
    "one file named three ways")
      check "$name: says so" grep -q "^sealwright: error: 'a' and './a' are the same file$" \
        "$said/stderr"
      ;;
    "a file and its .TMP")
      check "$name: says so" grep -q "'x.TMP' is the temporary file that 'x.txt' needs" \
        "$said/stderr"
      ;;
    "damaged by its length first")
      check "$name: summary" grep -qx "decrypted: 2 of 3 files, 1 failed" "$said/stdout"
      ;;
    "--output-dir missing")
      check "$name: names it" grep -q "the folder 'gone' of --output-dir does not exist" \
        "$said/stderr"
      ;;
  esac
  rm -rf before
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
