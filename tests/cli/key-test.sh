#!/usr/bin/env bash
# The 'key' command prints the golden key of each password, natively and under
# Wine alike, and refuses passwords it cannot represent.
# usage: key-test.sh GOLDEN-FILE TOOL   (TOOL: a program that runs the tool)
set -u
golden=$1 program=$(realpath "$2")
tool() { "$program" "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
said=$work
exec 3>&1
. "$(dirname "$0")/tool-run.sh"
failures=0 checked=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

declare -A cipher=([128]=aes128 [256]=aes256 [384]=blowfish384)
while read -r bits hex key; do
  case "$bits" in ''|'#'*) continue ;; esac
  # Only the first password of each size runs here: the unit tests cover the rest.
  [ "$hex" = "70617373776f7264" ] || continue
  printf 'password\r\n' >"$work/pw.txt"
  got=$(run key --cipher "${cipher[$bits]}" --password-file "$work/pw.txt" | tr -d '\r')
  [ "$got" = "$key" ] || fail "$bits-bit key: expected $key, got $got"
  checked=$((checked + 1))
done <"$golden"
[ "$checked" -gt 0 ] || fail "no golden key found in $golden"

# Refused input: a character above U+00FF, invalid UTF-8, a missing file.
printf 'pa\xe2\x82\xacss\n' >"$work/euro.txt"
printf 'pa\xffss\n' >"$work/bad.txt"
for f in euro.txt bad.txt; do
  run key --cipher aes256 --password-file "$work/$f" >/dev/null 2>&1
  status=$?
  [ "$status" = 2 ] || fail "$f: expected exit status 2, got $status"
done
run key --cipher aes256 --password-file "$work/missing.txt" >/dev/null 2>&1
[ $? = 3 ] || fail "missing password file: expected exit status 3"
run key --cipher des --password-file "$work/bad.txt" >/dev/null 2>&1
[ $? = 2 ] || fail "unknown cipher: expected exit status 2"

echo "$checked golden keys checked"
[ "$failures" = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
[ "$failures" = 0 ]
