#!/usr/bin/env bash
# Folder and file names that mean something to a shell or to Windows are
# ordinary names on POSIX, where only "/" separates folders: each file goes
# through encrypt and decrypt in place and comes back byte for byte, the file
# a misreading of its name would reach (a decoy) is untouched, and nothing is
# made or left anywhere in the tree. POSIX only.
# usage: names-test.sh TOOL   (a program that runs the tool)
set -u
exe=$(realpath "$1")
tool() { "$exe" "$@"; }

umask 022
work=$(mktemp -d) said=$(mktemp -d)
trap 'rm -rf "$work" "$said"' EXIT
printf 'secret\n' >"$said/pw"
exec 3>&1
. "$(dirname "$0")/tool-run.sh"
cd "$work" || exit 1

# Each name as it is passed, relative to the top folder, with the file that
# reading it as a pattern, with "\" as a separator, ":" as a stream, trailing
# spaces dropped or the extension taken from the whole path would reach.
# The tool takes every argument that begins with "-" as an option and has no
# "--" to end them, so a name that begins with "-" is passed as ./-name.
declare -A decoy=(
  ['a?b/a?b']='a?b/aXb'
  ['st*r/st*r']='st*r/stXr'
  ['back\slash/back\slash']='back/slash/back/slash'
  ['colon:x/colon:x']='colon:x/colon'
  ['trailing space /trailing space ']='trailing space/trailing space'
  [$'line\nbreak/line\nbreak']=''
  ['./-dash.txt']=''
  ['x.TMP']=''                  # its work file is x.TMP.TMP
  ['v1.0/noext']='v1.TMP'       # its work file is v1.0/noext.TMP
  ['.hidden']=''                # only an extension: its work file is .TMP
)
for name in "${!decoy[@]}"; do
  for file in "$name" ${decoy[$name]:+"${decoy[$name]}"}; do
    mkdir -p "$(dirname "$file")"
    head -c $((3000 + RANDOM % 3000)) /dev/urandom >"$file"
  done
done

# Every name in the tree with its kind, mode and bytes; names may hold line
# breaks, so each entry ends with a NUL.
tree_state() {
  find . -mindepth 1 -printf '%y %m %p\0' | LC_ALL=C sort -z
  find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum -z
}
# The names alone.
tree_names() { find . -mindepth 1 -print0 | LC_ALL=C sort -z; }
encrypted() { [ "$(head -c 8 "$1")" = '$$-EN-$$' ]; }
show_log() { sed 's/^/  said: /' "$said/log"; }
shown() { printf '%q' "$1"; }

for name in "${!decoy[@]}"; do
  tree_state >"$said/before"
  tree_names >"$said/names"
  run encrypt --cipher aes128 --password-file "$said/pw" --yes "$name" >"$said/log" 2>&1
  check "$(shown "$name"): encrypted (exit $?)" encrypted "$name" || show_log
  check "$(shown "$name"): nothing made or left after encrypt" cmp -s <(tree_names) "$said/names"
  run decrypt --cipher aes128 --password-file "$said/pw" --yes "$name" >"$said/log" 2>&1
  check "$(shown "$name"): decrypted (exit $?), the tree as it was" \
    cmp -s <(tree_state) "$said/before" || show_log
done

# Without ./ the name is an option the tool does not know, and no file is read.
tree_state >"$said/before"
run encrypt --password-file "$said/pw" --yes -dash.txt >"$said/log" 2>&1
status=$?
check "-dash.txt alone: refused as an option, exit 2 ($status)" [ "$status" = 2 ] || show_log
check "-dash.txt alone: nothing changed" cmp -s <(tree_state) "$said/before"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
