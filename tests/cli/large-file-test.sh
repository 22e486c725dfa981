#!/usr/bin/env bash
# A file over 4 GiB (sparse, with data at both ends) encrypts and decrypts back.
# Writes about 8 GiB and takes minutes, so it runs only when SW_LARGE_TESTS=1.
# usage: large-file-test.sh TOOL   (a program that runs the tool)
set -u
exe=$(realpath "$1")
[ "${SW_LARGE_TESTS:-0}" = 1 ] || { echo "skipped: set SW_LARGE_TESTS=1"; exit 77; }
run() { "$exe" "$@"; }

work=$(mktemp -d "${SW_LARGE_DIR:-/var/tmp}/sealwright-large.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf 'large\n' >pw
size=$((4 * 1024 * 1024 * 1024 + 4097))
truncate -s "$size" plain
printf 'start' | dd of=plain conv=notrunc status=none
printf 'end' | dd of=plain bs=1 seek=$((size - 3)) conv=notrunc status=none

run encrypt --password-file pw -o enc plain || { echo "0 passed, 1 failed"; exit 1; }
[ "$(stat -c %s enc)" = $((24 + 16 + 16 * (size / 16 + 1))) ] || { echo "FAIL: size"; exit 1; }
run decrypt --password-file pw -o back enc || { echo "0 passed, 1 failed"; exit 1; }
if cmp -s plain back; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
