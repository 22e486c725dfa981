# Sourced by the tool's tests. Needs tool() (runs the program with its arguments)
# and said (a folder for its output); defines run(), try_run(), check() and only_files().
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

# try_run ARGS...: run() with its words in $said/stdout and $said/stderr, as
# lines without the CR that ends them on Windows, and no input.
try_run() {
  local status
  run "$@" >"$said/stdout" 2>"$said/stderr" </dev/null
  status=$?
  sed -i 's/\r$//' "$said/stdout" "$said/stderr"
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

# The words that run a program on two of the processors this run may use
# ("taskset -c 2,5"), for the cases that count on a batch having no more than
# two files in hand: the tool runs one file a processor it may use. Empty where
# the system cannot pin a program (the case then runs on what it has).
on_two=()
if command -v taskset >/dev/null && [ -r /proc/self/status ]; then
  two_cpus=$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status | tr ',' '\n' |
    awk -F- '{ hi = (NF > 1 ? $2 : $1) + 0; for (i = $1 + 0; i <= hi && n < 2; i++) { print i; n++ } }' |
    paste -sd, -)
  [ -n "$two_cpus" ] && on_two=(taskset -c "$two_cpus")
fi
