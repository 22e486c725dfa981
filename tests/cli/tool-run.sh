# Sourced by the tool's tests. Needs tool() (runs the program with its arguments)
# and said (a folder for its output); defines run(), check() and only_files().
#
# The tool says something on every way out but success. Under Wine a run was
# seen, very rarely and only under load, to end with exit 1 and no output at
# all: it never got to say anything, so it is run once more, and the log says so
# (on file descriptor 3, which the caller opens on its standard output).
run() {
  local status
  tool "$@" >"$said/out" 2>"$said/err"
  status=$?
  if [ $status -ne 0 ] && [ ! -s "$said/out" ] && [ ! -s "$said/err" ]; then
    echo "note: '$1' ended with exit $status without a word; ran again" >&3
    tool "$@" >"$said/out" 2>"$said/err"
    status=$?
  fi
  cat "$said/out"
  cat "$said/err" >&2
  return $status
}

# check DESCRIPTION COMMAND...: counts the command's success or failure, names a
# failure, and returns the command's verdict for a caller that shows more.
passed=0 failed=0
check() {
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; return 1; fi
}

# The folder holds exactly these names (in any order, whatever the locale).
only_files() { [ "$(ls -A | LC_ALL=C sort)" = "$(printf '%s\n' "$@" | LC_ALL=C sort)" ]; }
