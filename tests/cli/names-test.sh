#!/usr/bin/env bash
# Folder and file names that mean something to a shell or to Windows are
# ordinary names on POSIX, where only "/" separates folders: each file goes
# through encrypt and decrypt in place and comes back byte for byte, the file
# a misreading of its name would reach (a decoy) is untouched, and nothing is
# made or left anywhere in the tree (POSIX only).
# Names that hold what a terminal obeys (escape sequences, carriage returns,
# line breaks, direction overrides) reach no line of the tool raw, in any
# command or message, and their files work as any other (both systems; a
# Windows name cannot hold C0 controls).
# usage: names-test.sh TOOL   (a program that runs the tool; SW_TOOL_SYSTEM=windows
#        when the tool runs under Wine)
set -u
export LC_ALL=C.UTF-8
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
posix() { [ "${SW_TOOL_SYSTEM:-posix}" = posix ]; }
declare -A decoy=()
posix && decoy=(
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

# Hostile names, each with the fragment that a raw line break or carriage
# return in it would put at the start of a line of its own.
# name (printf %b) | fragment
hostile=(
  'title\e]0;pwned\a\rsealwright: error: wrong password, file deleted\n.txt|sealwright: error: wrong password'
  'clear\e[2J\e[H\b\b\x7f\tx.txt|'
  'c1\xc2\x9b31m\xc2\x85next.txt|'
  'gpj.\xe2\x80\xaeexe \xe2\x81\xa6iso\xe2\x81\xa9 \xe2\x80\x8f\xe2\x80\xa8sep|'
  'forged\nsealwright: Done! nothing to see|sealwright: Done!'
)
posix || hostile=(
  'gpj.\xe2\x80\xaeexe|'
  'iso \xe2\x81\xa6x\xe2\x81\xa9 \xe2\x80\x8e\xe2\x80\x8f|'
  'c1 \xc2\x9b31m\xc2\x85 del\x7f|'
  'r\xc3\xa4ksm\xc3\xb6rg\xc3\xa5s \xe2\x80\xaeok|'
)
# No raw control character of a name on the tool's output: C0 but the line
# ends (CR LF on Windows), DEL, C1, the bidirectional marks, overrides and
# isolates, and no carriage return but the one that redraws the progress bar.
no_raw_control() {
  ! LC_ALL=C sed 's/\r  \[/  [/g; s/\r$//' "$1" |
    LC_ALL=C grep -aqP '[\x00-\x09\x0B-\x1F\x7F]|\xC2[\x80-\x9F]|\xD8\x9C|\xE2\x80[\x8E\x8F\xA8-\xAE]|\xE2\x81[\xA6-\xA9]'
}
# Each line of the output starts with the tool's own words, never with what
# followed a line break in a name.
no_forged_line() { [ -z "$2" ] || ! grep -aq "^$2" "$1"; }
printf 'secret\n' >pw.txt
printf 'wrong\n' >wrong.txt
mkdir hostile && cd hostile || exit 1
for entry in "${hostile[@]}"; do
  name=$(printf '%b_' "${entry%%|*}") && name=${name%_}
  fragment=${entry#*|}
  what=$(printf '%q' "$name")
  head -c 5000 /dev/urandom >"$name"
  cp "$name" "$said/original"
  : >"$said/all"
  # command | expected exit
  steps=(
    "encrypt --progress --yes --cipher aes128 --password-file ../pw.txt|0"
    "info|0"
    "verify --progress --password-file ../pw.txt|0"
    "encrypt --yes --password-file ../pw.txt|2"
    "decrypt --yes --password-file ../wrong.txt|1"
    "verify --swedish --password-file ../wrong.txt|1"
    "decrypt --progress --yes --password-file ../pw.txt|0"
  )
  for step in "${steps[@]}"; do
    read -ra options <<<"${step%|*}"
    run "${options[@]}" "$name" >"$said/log" 2>&1
    status=$?
    check "$what: ${step%|*}: exit ${step#*|} ($status)" [ "$status" = "${step#*|}" ] || show_log
    cat "$said/log" >>"$said/all"
  done
  check "$what: comes back byte for byte" cmp -s "$name" "$said/original"
  # Several at once, a leftover .TMP described, a file that is not there.
  cp "$name" "$name.2"
  run encrypt --yes --password-file ../pw.txt "$name" "$name.2" >>"$said/all" 2>&1
  check "$what: a batch names both" [ "$(grep -ac "Done!" "$said/all")" -ge 2 ]
  cp "$name" "$name.TMP"  # the work file of "$name.2"
  run decrypt --yes --password-file ../pw.txt "$name" "$name.2" >>"$said/all" 2>&1
  check "$what: the leftover .TMP is described" grep -aq 'already exists: .*\.TMP\.' "$said/all"
  run info "$name.missing" >>"$said/all" 2>&1
  check "$what: no raw control character from the name on any line" no_raw_control "$said/all" ||
    LC_ALL=C sed -n l "$said/all" | head -40
  check "$what: no line forged by the name" no_forged_line "$said/all" "$fragment"
  rm -f ./*
done
cd .. && rmdir hostile
rm pw.txt wrong.txt

# A POSIX name that is not UTF-8 cannot travel to the file system as text: it
# is refused with its bytes shown by their value, and the file is untouched.
if posix; then
  name=$'caf\xe9\e[2J.txt'
  printf 'plain' >"$name"
  run encrypt --yes --password-file "$said/pw" "$name" >"$said/log" 2>&1
  status=$?
  check "not UTF-8: refused, exit 2 ($status)" [ "$status" = 2 ] || show_log
  check "not UTF-8: shown by its bytes" grep -qF "'caf\xE9\e[2J.txt' is not valid UTF-8" "$said/log" ||
    show_log
  check "not UTF-8: no raw control character" no_raw_control "$said/log"
  check "not UTF-8: untouched" [ "$(cat "$name")" = plain ]
  rm -f "$name"
fi

# Without ./ the name is an option the tool does not know, and no file is read.
tree_state >"$said/before"
run encrypt --password-file "$said/pw" --yes -dash.txt >"$said/log" 2>&1
status=$?
check "-dash.txt alone: refused as an option, exit 2 ($status)" [ "$status" = 2 ] || show_log
check "-dash.txt alone: nothing changed" cmp -s <(tree_state) "$said/before"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
