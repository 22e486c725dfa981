#!/usr/bin/env bash
# Files that another program holds open, as Windows users meet them: the tool
# must say the file is in use, write nothing beside it, and work once the other
# program has let go. Windows only (share modes); run under Wine.
# usage: in-use-test.sh TOOL HOLDER   (programs that run the tool and the holder)
set -u
program=$(realpath "$1") holder=$(realpath "$2")

work=$(mktemp -d)
trap 'touch "$work/release"; wait; rm -rf "$work"' EXIT
said="$work/said"
mkdir "$said"
exec 3>&1
tool() { "$program" "$@"; }
. "$(dirname "$0")/tool-run.sh"

says() { grep -q "$1" "$2"; }
only() { [ "$(cd "$work/files" && ls | tr '\n' ' ')" = "$1" ]; }

# Starts the holder on FILE with SHARE and waits until it has the file open.
hold() {
  rm -f "$work/ready" "$work/release"
  "$holder" "$1" "$2" "$work/ready" "$work/release" &
  for _ in $(seq 1 300); do [ -e "$work/ready" ] && return 0; sleep 0.1; done
  echo "FAIL: the holder did not open $1"
  failed=$((failed + 1))
}
let_go() { touch "$work/release"; wait; }

mkdir "$work/files"
printf 'secret\n' >"$work/pw"
head -c 70000 /dev/urandom >"$work/files/doc.txt"
cp "$work/files/doc.txt" "$work/doc.copy"

# Held without sharing: nobody else may even read it.
hold "$work/files/doc.txt" none
run encrypt --password-file "$work/pw" --yes "$work/files/doc.txt" >"$work/out" 2>&1
check "encrypt, held without sharing: exit 3" [ $? = 3 ]
check "encrypt, held without sharing: says in use" says "in use by another program" "$work/out"
check "encrypt, held without sharing: nothing beside it" only "doc.txt "
let_go
check "encrypt, held without sharing: original unchanged" cmp -s "$work/files/doc.txt" "$work/doc.copy"

# Held with reading and writing shared, but not deleting: the file could be
# overwritten but not moved aside, so it is refused in place before a byte
# is written to it.
hold "$work/files/doc.txt" readwrite
run encrypt --password-file "$work/pw" --yes "$work/files/doc.txt" >"$work/out" 2>&1
check "encrypt, held without delete sharing: refused, exit 2" [ $? = 2 ]
check "encrypt, held without delete sharing: says in use" says "in use by another program" \
  "$work/out"
check "encrypt, held without delete sharing: nothing beside it" only "doc.txt "
let_go
check "encrypt, held without delete sharing: unchanged" cmp -s "$work/files/doc.txt" "$work/doc.copy"

run encrypt --password-file "$work/pw" --yes "$work/files/doc.txt" >"$work/out" 2>&1
check "encrypt after the holder let go: exit 0" [ $? = 0 ]
cp "$work/files/doc.txt" "$work/doc.encrypted"

# An encrypted file held without sharing is never taken for a plain one.
hold "$work/files/doc.txt" none
run encrypt --password-file "$work/pw" --yes "$work/files/doc.txt" >"$work/out" 2>&1
check "encrypted and held: exit 3, not taken for plain" [ $? = 3 ]
check "encrypted and held: says in use" says "in use by another program" "$work/out"
let_go

# Held with read sharing: decrypting in place cannot replace it, which is
# found before any work (the file cannot be opened to be deleted): refused,
# with the way out; no plain text may stay beside the encrypted file, and a
# retry after the holder let go works.
hold "$work/files/doc.txt" read
run decrypt --password-file "$work/pw" --yes "$work/files/doc.txt" >"$work/out" 2>&1
check "decrypt, held with read sharing: refused, exit 2" [ $? = 2 ]
check "decrypt, held with read sharing: says in use" says "in use by another program" "$work/out"
check "decrypt, held with read sharing: points to -o" says "command line: -o NEWNAME" "$work/out"
check "decrypt, held with read sharing: no .TMP" only "doc.txt "
let_go
check "decrypt, held: encrypted file unchanged" cmp -s "$work/files/doc.txt" "$work/doc.encrypted"
run decrypt --password-file "$work/pw" --yes "$work/files/doc.txt" >"$work/out" 2>&1
check "decrypt after the holder let go: exit 0" [ $? = 0 ]
check "decrypt after the holder let go: the original" cmp -s "$work/files/doc.txt" "$work/doc.copy"

echo "in-use test: $passed passed, $failed failed"
[ $failed -eq 0 ]
