#!/usr/bin/env bash
# The file commands as a user runs them, natively or under Wine: every size
# class in all five settings, an independent check of the AES body with
# OpenSSL, refusals that leave the input as it was.
# usage: files-test.sh TOOL PART   (TOOL: a program that runs the tool;
#        SW_TOOL_SYSTEM=windows when the tool runs under Wine)
# PART is one of
#   sizes      round trips of every size class with one setting
#   settings   round trips with each of the other settings
#   commands   in place, info, verify, the refusals, names and long paths
# Each part is a test of its own, so a run spreads them over the cores: every
# tool start derives a key, which takes seconds under emulation.
set -u
program=$(realpath "$1") part=${2:-}
case "$part" in
  sizes|settings|commands) ;;
  *) echo "usage: files-test.sh TOOL sizes|settings|commands" >&2; exit 2 ;;
esac
tool() { "$program" "$@"; }
posix() { [ "${SW_TOOL_SYSTEM:-posix}" = posix ]; }

work=$(mktemp -d) said=$(mktemp -d)
trap 'rm -rf "$work" "$said"' EXIT
. "$(dirname "$0")/tool-run.sh"
cd "$work" || exit 1
exec 3>&1

printf 'Lösenord 1\n' >pw          # UTF-8 in the file, Latin-1 bytes in the key
printf 'not it\n' >wrong

# Round trips: the size classes with one setting, one multi-chunk size with
# each of the others (the unit tests cross all sizes and settings). The sizes of
# a setting go through one run each way, so its key is derived once per run.
declare -A block=([aes128]=16 [aes256]=16 [blowfish128]=8 [blowfish256]=8 [blowfish384]=8)
declare -A sizes=([aes128]="0 1 15 16 4096 4097 100000" [aes256]=8197 [blowfish128]="7 8 8197"
                  [blowfish256]=8197 [blowfish384]=8197)
round_trips() {
  local cipher b size expected files
  for cipher in "$@"; do
    b=${block[$cipher]}
    rm -rf plain enc back && mkdir plain enc back
    files=()
    for size in ${sizes[$cipher]}; do
      head -c "$size" /dev/urandom >"plain/$size"
      files+=("plain/$size")
    done
    run encrypt --cipher "$cipher" --legacy-blowfish --password-file pw --output-dir enc \
      "${files[@]}" >enc.log 2>&1
    echo "exit $?" >>enc.log
    for size in ${sizes[$cipher]}; do
      expected=$(( size == 0 ? 24 : 24 + b + b * (size / b + 1) ))
      check "$cipher $size: encrypted size" \
        [ "$(stat -c %s "enc/$size" 2>/dev/null)" = "$expected" ] || sed 's/^/  encrypt: /' enc.log
    done
    run decrypt --cipher "$cipher" --password-file pw --output-dir back \
      "${files[@]/#plain/enc}" >dec.log 2>&1
    echo "exit $?" >>dec.log
    for size in ${sizes[$cipher]}; do
      check "$cipher $size: round trip" cmp -s "plain/$size" "back/$size" ||
        sed 's/^/  decrypt: /' dec.log
    done
    rm -rf plain enc back enc.log dec.log
  done
}

# Everything else the commands do, each run with the default setting.
commands() {
  # The same input gives the same header and a different body each time.
  head -c 5000 /dev/urandom >plain
  run encrypt --password-file pw -o one plain >/dev/null 2>&1
  run encrypt --password-file pw -o two plain >/dev/null 2>&1
  check "same header" [ "$(head -c 24 one | od -An -tx1)" = "$(head -c 24 two | od -An -tx1)" ]
  differ() { ! cmp -s "$1" "$2"; }
  check "different bodies" differ <(tail -c +25 one) <(tail -c +25 two)

  # OpenSSL decrypts the AES-256 body with the derived key and C0 as the IV; the
  # last block holds the count of plain bytes it carries.
  if command -v openssl >/dev/null; then
    key=$(run key --cipher aes256 --password-file pw | tr -d '\r')
    iv=$(dd if=one bs=1 skip=24 count=16 2>/dev/null | od -An -tx1 | tr -d ' \n')
    tail -c +41 one | openssl enc -d -aes-256-cbc -nopad -K "$key" -iv "$iv" >opened 2>/dev/null
    count=$(tail -c 1 opened | od -An -tu1 | tr -d ' ')
    check "openssl: count byte" [ "$count" = $((5000 % 16)) ]
    check "openssl: plain text" cmp -s plain <(head -c 5000 opened)
  fi
  rm -f one two opened plain

  # In place, as the window works: the name stays, nothing is left beside it.
  head -c 3000 /dev/urandom >doc.txt
  cp doc.txt copy
  run encrypt --password-file pw --yes doc.txt >/dev/null 2>&1
  check "in place: encrypted" [ "$(head -c 8 doc.txt)" = '$$-EN-$$' ]
  check "in place: no leftovers" only_files copy doc.txt pw wrong
  run info doc.txt | grep -q "is encrypted; body 3024 bytes"
  check "info" [ $? = 0 ]
  run verify --password-file pw doc.txt >/dev/null 2>&1
  check "verify: right password" [ $? = 0 ]

  # Refusals exit with their status and leave everything as it was.
  cp doc.txt before
  # The decrypts name their setting: finding it (cli.find-setting) derives
  # every key length, which emulated builds pay for many times over.
  run decrypt --cipher aes256 --password-file wrong --yes doc.txt >/dev/null 2>&1
  check "wrong password: status 1" [ $? = 1 ]
  run decrypt --cipher blowfish256 --password-file pw --yes doc.txt >/dev/null 2>&1
  check "wrong setting: status 1" [ $? = 1 ]
  run verify --password-file wrong doc.txt >/dev/null 2>&1
  check "verify: wrong password" [ $? = 1 ]
  run encrypt --password-file pw --yes doc.txt >/dev/null 2>&1
  check "encrypting twice: status 2" [ $? = 2 ]
  head -c 100 /dev/urandom >other
  run encrypt --cipher blowfish128 --password-file pw --yes other >/dev/null 2>&1
  check "blowfish without --legacy-blowfish: status 2" [ $? = 2 ]
  run encrypt --password-file pw --yes missing.txt >/dev/null 2>&1
  check "missing file: status 2" [ $? = 2 ]
  run encrypt --password-file pw other </dev/null >/dev/null 2>&1
  check "no answer without a terminal: status 2" [ $? = 2 ]
  check "refusals: file unchanged" cmp -s doc.txt before
  check "refusals: nothing left behind" only_files before copy doc.txt other pw wrong

  run decrypt --cipher aes256 --password-file pw --yes doc.txt >/dev/null 2>&1
  check "in place: decrypted" cmp -s doc.txt copy
  rm -f before other

  # info reads ordinary files only. A pipe must be refused without a read, which
  # would wait for a writer forever (timeout turns such a hang into a failure).
  mkdir folder
  run info folder >/dev/null 2>"$said/info"
  check "info on a folder: status 2" [ $? = 2 ]
  check "info on a folder: says so" grep -q "'folder' is a folder" "$said/info"
  if posix; then
    mkfifo pipe
    timeout 10 "$program" info pipe >/dev/null 2>"$said/info"
    check "info on a pipe: status 2, at once" [ $? = 2 ]
    check "info on a pipe: says so" grep -q "not an ordinary file" "$said/info"
    rm -f pipe
  fi
  rmdir folder

  # Names that are not UTF-8 (POSIX): passed on as text they would come out with
  # U+FFFD and could name another file, so they are refused before anything else.
  if posix; then
    bad=$'name\xff.txt' twin=$'name\xef\xbf\xbd.txt'
    head -c 100 /dev/urandom >"$bad"
    head -c 100 /dev/urandom >"$twin"
    cp "$bad" bad.copy && cp "$twin" twin.copy
    for row in "encrypt|encrypt --password-file pw --yes $bad" \
               "decrypt|decrypt --password-file pw --yes $bad" \
               "verify|verify --password-file pw $bad" "info|info $bad" \
               "-o|encrypt --password-file pw -o out$bad doc.txt"; do
      what=${row%%|*}
      read -ra words <<<"${row#*|}"
      run "${words[@]}" >/dev/null 2>"$said/name"
      check "not UTF-8 ($what): status 2" [ $? = 2 ] &&
        check "not UTF-8 ($what): says why" grep -q "not valid UTF-8" "$said/name"
      # After each run: a decrypt would put back what an encrypt did.
      check "not UTF-8 ($what): the file with U+FFFD untouched" cmp -s "$twin" twin.copy
    done
    check "not UTF-8: the file unchanged" cmp -s "$bad" bad.copy
    check "not UTF-8: nothing written" \
      only_files bad.copy copy doc.txt "$bad" "$twin" pw twin.copy wrong
    rm -f "$bad" "$twin" bad.copy twin.copy
  fi

  # A path of more than 300 characters, in place and back: Windows takes it only
  # in its extended-length form, which the file layer makes.
  deep=$work/$(printf 'folder-with-a-long-name-%02d/' 1 2 3 4 5 6 7 8 9 10 11 12)
  mkdir -p "$deep"
  head -c 5000 /dev/urandom >"$deep/long.txt"
  cp "$deep/long.txt" long.copy
  check "long path: longer than 300 characters" [ ${#deep} -gt 300 ]
  run encrypt --password-file pw --yes "$deep/long.txt" >/dev/null 2>"$said/long"
  check "long path: encrypted in place" [ "$(head -c 8 "$deep/long.txt")" = '$$-EN-$$' ] ||
    cat "$said/long"
  run decrypt --cipher aes256 --password-file pw --yes "$deep/long.txt" >/dev/null 2>"$said/long"
  check "long path: decrypted in place" cmp -s "$deep/long.txt" long.copy || cat "$said/long"
  check "long path: nothing left beside it" [ "$(ls "$deep")" = long.txt ]
  rm -rf "$work/folder-with-a-long-name-01" long.copy
}

case "$part" in
  sizes) round_trips aes128 ;;
  settings) round_trips aes256 blowfish128 blowfish256 blowfish384 ;;
  commands) commands ;;
esac

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
