#!/usr/bin/env bash
# Makes the files of this folder again: sound ones encrypted by the tool from
# plain.txt under the sample password, damaged ones cut, extended or flipped
# from them. The tool draws a fresh C0 every time, so the bytes change with
# each run; the outcomes in samples.txt stay what they are.
# usage: tests/samples/make-samples.sh path/to/sealwright
set -eu
tool=$(realpath "$1")
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Sealwright samples\n' >"$work/pw"

# encrypt SETTING PLAIN OUT
encrypt() {
  "$tool" encrypt --cipher "$1" --legacy-blowfish --password-file "$work/pw" -o "$work/out" \
    "$2" >/dev/null
  mv "$work/out" "$3"
}
# prefix BYTES: the first BYTES of plain.txt, as a file
prefix() { head -c "$1" plain.txt >"$work/plain"; echo "$work/plain"; }
byte() { printf "\\$(printf '%03o' "$1")"; }
# flip FILE OFFSET: inverts the lowest bit of the byte at OFFSET
flip() {
  local value
  value=$(od -An -tu1 -j "$2" -N 1 "$1" | tr -d ' ')
  byte $((value ^ 1)) | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# derive FROM TO COMMAND...: TO is FROM changed by COMMAND (run on TO)
derive() {
  cp "$1" "$2"
  local target=$2
  shift 2
  "$@" "$target"
}
cut_to() { truncate -s "$1" "$2"; }
append() { head -c "$1" /dev/urandom >>"$2"; }
flip_at() { flip "$2" "$1"; }
lower_signature() { printf '$$-en-$$' | dd of="$1" bs=1 conv=notrunc status=none; }

# A final block that announces COUNT plain bytes (b or more), under a check block
# that matches what a reader gets when it writes none of them. The tool makes the
# body of the first b bytes of plain.txt followed by a block of zeros that ends in
# COUNT; without its own final block, that body ends in the crafted block. The
# header comes from the file of the first b bytes alone (the check block depends
# only on the plain bytes and the key).
# count_beyond SETTING b COUNT OUT
count_beyond() {
  local setting=$1 b=$2 count=$3 out=$4
  encrypt "$setting" "$(prefix "$b")" "$work/header"
  { head -c "$b" plain.txt; head -c $((b - 1)) /dev/zero; byte "$count"; } >"$work/plain2"
  encrypt "$setting" "$work/plain2" "$work/body"
  { head -c 24 "$work/header"; tail -c +25 "$work/body" | head -c $((3 * b)); } >"$out"
}

# Sound files. aes256-70: header 0-23, C0 24-39, C1..C4 40-103, final block 104-119.
encrypt aes256 plain.txt aes256-70.enc
encrypt aes128 "$(prefix 32)" aes128-32.enc
encrypt blowfish128 plain.txt blowfish128-70.enc
encrypt blowfish256 "$(prefix 8)" blowfish256-8.enc
encrypt blowfish384 "$(prefix 1)" blowfish384-1.enc
encrypt aes256 "$(prefix 0)" aes256-empty.enc

derive aes256-70.enc aes256-cut-in-signature.enc cut_to 7
derive aes256-70.enc aes256-cut-in-check.enc cut_to 20
derive aes256-70.enc aes256-check-only.enc cut_to 24
derive aes256-70.enc aes256-cut-at-block.enc cut_to 72
derive aes256-70.enc aes256-cut-in-block.enc cut_to 77
derive aes256-70.enc aes256-3-bytes-appended.enc append 3
derive aes256-70.enc aes256-block-appended.enc append 16
derive aes256-70.enc aes256-check-flipped.enc flip_at 13
derive aes256-70.enc aes256-c0-flipped.enc flip_at 26
derive aes256-70.enc aes256-middle-flipped.enc flip_at 70
derive aes256-70.enc aes256-final-flipped.enc flip_at 110
derive aes256-70.enc aes256-lower-case-signature.enc lower_signature
derive aes256-empty.enc aes256-empty-5-bytes-appended.enc append 5
derive blowfish128-70.enc blowfish128-3-bytes-appended.enc append 3
derive blowfish128-70.enc blowfish128-cut-in-block.enc cut_to 61
derive blowfish128-70.enc blowfish128-middle-flipped.enc flip_at 60
count_beyond aes128 16 16 aes128-count-16.enc
count_beyond aes256 16 255 aes256-count-255.enc
count_beyond blowfish256 8 8 blowfish256-count-8.enc
