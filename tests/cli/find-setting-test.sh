#!/usr/bin/env bash
# Decrypt and verify without --cipher, as a user runs them: a file made with
# each of the five settings is found, checked and decrypted, alone and in one
# batch; a wrong password and a forced wrong setting leave everything as it was.
# usage: find-setting-test.sh TOOL   (TOOL: a program that runs the tool)
set -u
program=$(realpath "$1")
tool() { "$program" --english "$@"; }

work=$(mktemp -d) said=$(mktemp -d)
trap 'rm -rf "$work" "$said"' EXIT
. "$(dirname "$0")/tool-run.sh"
cd "$work" || exit 1
exec 3>&1
says() { grep -qF -- "$1" "$2"; }
says_not() { ! says "$@"; }

printf 'pw\n' >pw
printf 'not it\n' >wrong
settings="aes128 aes256 blowfish128 blowfish256 blowfish384"
head -c 5000 /dev/urandom >plain
mkdir enc
for cipher in $settings; do
  run encrypt --cipher "$cipher" --legacy-blowfish --password-file pw -o "enc/$cipher" plain \
    >/dev/null 2>&1
done

for cipher in $settings; do
  run verify --password-file pw "enc/$cipher" >"$said/v" 2>&1
  check "$cipher: verify finds it" [ $? = 0 ] || cat "$said/v"
  check "$cipher: verify names it" \
    says "'enc/$cipher' matches this password and the setting $cipher" "$said/v"
  run decrypt --password-file pw -o "$cipher.out" "enc/$cipher" >"$said/d" 2>&1
  check "$cipher: decrypt finds it" cmp -s plain "$cipher.out" || cat "$said/d"
  check "$cipher: decrypt names it" says "Setting found: $cipher." "$said/d"
done

# In place, with nothing beside the result.
mkdir inplace && cp enc/blowfish256 inplace/file
run decrypt --password-file pw --yes inplace/file >"$said/i" 2>&1
check "in place" cmp -s plain inplace/file || cat "$said/i"
check "in place: nothing beside it" [ "$(ls -A inplace)" = file ]

# One batch: each file finds its own setting.
mkdir back
run decrypt --password-file pw --output-dir back enc/* >"$said/b" 2>&1
check "batch: exit 0" [ $? = 0 ] || cat "$said/b"
for cipher in $settings; do
  check "batch: $cipher" cmp -s plain "back/$cipher"
done
check "batch: summary" says "decrypted: 5 of 5 files" "$said/b"

# No setting opens it: the wrong password's exit and message, nothing written.
cp enc/aes128 before
run decrypt --password-file wrong --yes enc/aes128 >"$said/w" 2>&1
check "wrong password: exit 1" [ $? = 1 ]
check "wrong password: message" says "Either the password is wrong or the file is damaged" "$said/w"
check "wrong password: file as it was" cmp -s before enc/aes128
run verify --password-file wrong enc/aes128 >"$said/wv" 2>&1
check "wrong password: verify exit 1" [ $? = 1 ]
# --cipher still forces its setting.
run decrypt --cipher aes256 --password-file pw --yes enc/aes128 >"$said/f" 2>&1
check "forced wrong setting: exit 1" [ $? = 1 ]
check "forced wrong setting: file as it was" cmp -s before enc/aes128
check "forced wrong setting: names no setting" says_not "Setting found" "$said/f"
check "nothing left behind" only_files back before enc inplace plain pw wrong $(printf '%s.out ' $settings)
(cd enc && check "nothing left in enc" only_files $settings)

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
