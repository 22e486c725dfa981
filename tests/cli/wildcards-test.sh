#!/usr/bin/env bash
# * and ? in the names given to the tool. cmd.exe hands them over unexpanded,
# so the Windows tool expands them itself; a POSIX shell has expanded them
# already, and there a name with * in it is a file's own name.
# usage: wildcards-test.sh TOOL   (a program that runs the tool; SW_TOOL_SYSTEM=windows
#        when the tool runs under Wine)
set -u
program=$(realpath "$1")
tool() { "$program" "$@"; }

work=$(mktemp -d) said=$(mktemp -d)
trap 'rm -rf "$work" "$said"' EXIT
. "$(dirname "$0")/tool-run.sh"
cd "$work" || exit 1
exec 3>&1

setup() {
  rm -rf -- * && printf 'Lösenord 1\n' >pw
  for name in a.txt B.txt '[1].txt' c.doc longername.text; do echo "$name" >"$name"; done
  mkdir d.txt sub && echo e >sub/e.txt
}
encrypted() { tool info -- "$1" 2>/dev/null | grep -q "^'.*' is encrypted"; }
untouched() { cmp -s "$1" <(echo "$2"); }

if [ "${SW_TOOL_SYSTEM:-posix}" = posix ]; then
  setup
  echo star >'*.txt'
  try_run info '*.txt'
  check "a name with * is the file of that name" \
    [ "$(cat "$said/stdout")" = "'*.txt' is not encrypted; 5 bytes" ]
  try_run info '?.doc'
  check "an unmatched ? stays a name: exit 3" [ $? = 3 ]
  check "...and the name is missing" grep -q "'?.doc' does not exist" "$said/stderr"
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
  exit
fi

setup
try_run info '*.txt'
check "info *.txt: the files, by name without regard to case, no folder" \
  [ "$(cut -d"'" -f2 "$said/stdout" | paste -sd' ')" = "a.txt B.txt [1].txt" ]
try_run info 'sub\*.txt'
check "the folder part stays as written" grep -q "^'sub\\\\e.txt' is not encrypted" "$said/stdout"

try_run encrypt --yes --password-file pw '*.txt'
check "encrypt *.txt: exit 0" [ $? = 0 ] || cat "$said/stderr"
check "encrypt *.txt: three files" grep -qx "encrypted: 3 of 3 files" "$said/stdout"
for name in a.txt B.txt '[1].txt'; do check "$name encrypted" encrypted "$name"; done
for name in c.doc longername.text; do check "$name untouched" untouched "$name" "$name"; done
check "sub/e.txt untouched" untouched sub/e.txt e
check "the folder d.txt is still a folder" [ -d d.txt ]

setup
for words in "decrypt --yes --password-file pw *.pdf" "verify --password-file pw *.pdf" \
             "info *.pdf" "info d.*" "info LONGER~?.*"; do
  read -ra argv <<<"$words"
  try_run "${argv[@]}"
  check "$words: exit 2" [ $? = 2 ]
  check "$words: names the pattern" grep -qF "No file matches '${argv[-1]}'." "$said/stderr"
done
try_run --swedish encrypt --yes --password-file pw 's*\*.txt'
check "a pattern in a folder: named in Swedish" \
  grep -qF "Ingen fil passar in på 's*\\*.txt'." "$said/stderr"
check "...with the reason" grep -q "inte i mapparna" "$said/stderr"
try_run encrypt --yes --password-file pw -o out '*.txt'
check "-o with a pattern of three files: exit 2" [ $? = 2 ]
check "...refused as several files" grep -q "use --output-dir" "$said/stderr"
for name in a.txt B.txt '[1].txt'; do check "$name still plain" untouched "$name" "$name"; done
check "nothing new" [ ! -e out ]

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
