#!/usr/bin/env bash
# -r: a folder stands for the files under it. Links, junctions, special files
# and work files (.TMP) are never taken and are named; the question counts the
# files and their folders; without -r a folder is refused as before.
# usage: folders-test.sh TOOL   (a program that runs the tool; SW_TOOL_SYSTEM=windows
#        when the tool runs under Wine)
set -u
program=$(realpath "$1")
tool() { "$program" "$@"; }

work=$(mktemp -d) said=$(mktemp -d)
trap 'rm -rf "$work" "$said"' EXIT
. "$(dirname "$0")/tool-run.sh"
cd "$work" || exit 1
exec 3>&1

encrypted() { tool info -- "$1" 2>/dev/null | grep -q "^'.*' is encrypted"; }
holds() { cmp -s "$1" <(echo "$2"); }

printf 'Lösenord 1\n' >pw
files=(docs/a.txt docs/B.txt docs/sub/c.txt docs/sub/deeper/d.txt)
mkdir -p docs/sub/deeper docs/empty other
for file in "${files[@]}" docs/x.TMP other/o.txt; do echo "$file" >"$file"; done
if [ "${SW_TOOL_SYSTEM:-posix}" = posix ]; then
  ln -s ../other docs/link
  mkfifo docs/pipe
fi

try_run encrypt --yes --password-file pw docs
check "without -r a folder is refused: exit 2" [ $? = 2 ]
try_run encrypt --password-file pw -r docs
check "the question counts files and folders" \
  grep -qF "Encrypt 4 files in 3 folders? Each original is destroyed" "$said/stderr"
for file in "${files[@]}"; do check "$file: unanswered, unchanged" holds "$file" "$file"; done
try_run --swedish decrypt --password-file pw -r docs
check "...in Swedish" grep -qF "Dekryptera 4 filer i 3 mappar?" "$said/stderr"

try_run encrypt --yes --password-file pw -r docs
check "encrypt -r: exit 0" [ $? = 0 ] || cat "$said/stderr"
check "encrypt -r: the four files" grep -qx "encrypted: 4 of 4 files" "$said/stdout"
for file in "${files[@]}"; do check "$file encrypted" encrypted "$file"; done
check "the work file is named as skipped" grep -q "skipped 'docs.x.TMP': a work file" "$said/stderr"
check "...and left as it was" holds docs/x.TMP docs/x.TMP
check "a folder a link leads to is not entered" holds other/o.txt other/o.txt
if [ "${SW_TOOL_SYSTEM:-posix}" = posix ]; then
  check "the link is named as skipped" grep -q "skipped 'docs/link': a link" "$said/stderr"
  check "the pipe is named as skipped" grep -q "skipped 'docs/pipe': not an ordinary" "$said/stderr"
fi

if [ "${SW_TOOL_SYSTEM:-posix}" = windows ]; then
  try_run verify --password-file pw -r 'do*'
  check "-r with a pattern takes the folders it matches" grep -qx "matching: 4 of 4 files" \
    "$said/stdout"
fi

try_run decrypt --yes --password-file pw -r docs/
check "decrypt -r: exit 0" [ $? = 0 ] || cat "$said/stderr"
for file in "${files[@]}"; do check "$file back as it was" holds "$file" "$file"; done

try_run verify --password-file pw -r docs/empty
check "a folder without files: exit 2" [ $? = 2 ]
check "...says so" grep -q "'docs.empty' holds no file" "$said/stderr"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
