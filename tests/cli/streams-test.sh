#!/usr/bin/env bash
# The tool's output lost while it works, and the system's limits: a reader of
# standard output that quits (a pipe into `head`), a closed or full standard
# error, a file larger than `ulimit -f` allows, too few open files (`ulimit
# -n`). Each run stops as at Ctrl+C or fails that one file: every file is done
# or byte for byte as it was, no .TMP stays unless a message names it, what was
# not done is said on the stream that still works, and the exit status says so.
# usage: streams-test.sh TOOL   (a program that runs the tool; SW_TOOL_SYSTEM=windows
#        when the tool runs under Wine, where only the pipe is tried)
set -u
program=$(realpath "$1")
tool() { "$program" "$@"; }

work=$(mktemp -d) said=$(mktemp -d) keep=$(mktemp -d)
trap 'rm -rf "$work" "$said" "$keep"' EXIT
. "$(dirname "$0")/tool-run.sh"
cd "$work" || exit 1
posix=true
[ "${SW_TOOL_SYSTEM:-posix}" = windows ] && posix=false

printf 'secret\n' >"$keep/pw"
lacks() { ! grep -q "$@"; }

# make_files COUNT SIZE: f01.bin... of random bytes here, their copies in $keep.
make_files() {
  rm -f ./*
  local i
  for i in $(seq 1 "$1"); do head -c "$2" /dev/urandom >"$(printf "f%02d.bin" "$i")"; done
  cp f*.bin "$keep/"
}

# Every file is done (it decrypts to its copy) or as it was; a file that is
# neither, and a name beside them that no message gives, fail CASE.
every_file_safe() {  # every_file_safe CASE MESSAGES
  local f ok=true name
  for f in f*.bin; do
    cmp -s "$f" "$keep/$f" && continue
    if ! tool decrypt --password-file "$keep/pw" -o "$said/back" "$f" >/dev/null 2>&1 ||
      ! cmp -s "$said/back" "$keep/$f"; then
      echo "  $f: neither done nor as it was"
      ok=false
    fi
    rm -f "$said/back"
  done
  for name in *; do
    case $name in f*.bin) continue ;; esac
    grep -qF "$name" "$2" || { echo "  $name left behind unnamed"; ok=false; }
  done
  check "$1: every file done or as it was, nothing unnamed" $ok
}

# A reader that has quit before the first line: the run stops at once, and
# standard error names the files not begun, the summary and the cause.
before=$failed
make_files 6 100000
"${on_two[@]}" "$program" encrypt --password-file "$keep/pw" --yes f*.bin 2>"$said/err" | head -0
status=${PIPESTATUS[0]}
check "closed pipe: exit status 130" [ "$status" = 130 ]
check "closed pipe: says why" grep -q "stopped because standard output could not be written" \
  "$said/err"
check "closed pipe: names the files not begun" grep -q "not started, left as they were: 'f0" \
  "$said/err"
check "closed pipe: the summary on standard error" grep -q "^encrypted: [0-9] of 6 files" \
  "$said/err"
every_file_safe "closed pipe" "$said/err"
[ "$failed" = "$before" ] || sed 's/^/  /' "$said/err"

# A reader that quits after the first line, with --progress on standard error.
before=$failed
make_files 6 100000
tool encrypt --password-file "$keep/pw" --yes --progress f*.bin 2>"$said/err" | head -1 >"$said/out"
status=${PIPESTATUS[0]}
check "pipe closed after a line: exit status 130 or 3" [ "$status" = 130 -o "$status" = 3 ]
check "pipe closed after a line: its line" grep -q "^'f0[0-9].bin': Done!" "$said/out"
check "pipe closed after a line: the summary on standard error" \
  grep -q "^encrypted: [0-9] of 6 files" "$said/err"
every_file_safe "pipe closed after a line" "$said/err"
[ "$failed" = "$before" ] || sed 's/^/  /' "$said/out" "$said/err"

if $posix; then
  # Standard error closed (2>&-) or on a full disk, with --progress: the first
  # line of progress stops the command, and standard output says so.
  for target in closed full; do
    before=$failed
    make_files 1 300000
    if [ $target = closed ]; then
      tool encrypt --password-file "$keep/pw" --yes --progress f01.bin >"$said/out" 2>&-
    else
      tool encrypt --password-file "$keep/pw" --yes --progress f01.bin >"$said/out" 2>/dev/full
    fi
    status=$?
    check "standard error $target: exit status 130" [ "$status" = 130 ]
    check "standard error $target: said on standard output" \
      grep -q "stopped because standard error could not be written" "$said/out"
    check "standard error $target: the file as it was" cmp -s f01.bin "$keep/f01.bin"
    check "standard error $target: nothing beside it" only_files f01.bin
    [ "$failed" = "$before" ] || sed 's/^/  /' "$said/out"
  done

  # Standard output full when the result is reported: the work is done, the
  # report goes to standard error, and the status says it was not all said.
  before=$failed
  make_files 1 3000
  tool encrypt --password-file "$keep/pw" --yes f01.bin >/dev/full 2>"$said/err"
  status=$?
  check "standard output full: exit status 3" [ "$status" = 3 ]
  check "standard output full: the report on standard error" grep -q "Done!" "$said/err"
  check "standard output full: says so" grep -q "cannot write to standard output" "$said/err"
  every_file_safe "standard output full" "$said/err"
  [ "$failed" = "$before" ] || sed 's/^/  /' "$said/err"

  # A result larger than `ulimit -f` allows (in blocks of 1024 bytes) fails that
  # one file, which stays as it was; the others are done.
  before=$failed
  make_files 3 3000
  head -c 2000000 /dev/urandom >f02.bin
  cp f02.bin "$keep/f02.bin"
  (ulimit -f 1000 && exec "$program" encrypt --password-file "$keep/pw" --yes f*.bin) \
    >"$said/out" 2>"$said/err"
  status=$?
  check "ulimit -f: exit status 3" [ "$status" = 3 ]
  check "ulimit -f: the large file as it was" cmp -s f02.bin "$keep/f02.bin"
  check "ulimit -f: the others done" grep -q "^encrypted: 2 of 3 files, 1 failed" "$said/out"
  check "ulimit -f: its failure named" grep -q "f02.TMP" "$said/err"
  check "ulimit -f: its cause given" grep -q "would be larger than allowed" "$said/err"
  check "ulimit -f: no system error numbers" lacks "system error" "$said/err"
  every_file_safe "ulimit -f" "$said/err"
  [ "$failed" = "$before" ] || sed 's/^/  /' "$said/out" "$said/err"

  # Too few open files: one message for the batch, no further file begun, and
  # every file not begun named. Not under the sanitizers, whose runtime fails
  # its own checks without a free descriptor.
fi
if $posix && [ "${SW_SANITIZED:-0}" = 0 ]; then
  before=$failed
  make_files 40 2000
  (ulimit -n 12 && exec "${on_two[@]}" "$program" encrypt --password-file "$keep/pw" --yes f*.bin) \
    >"$said/out" 2>"$said/err"
  status=$?
  check "ulimit -n: exit status 3" [ "$status" = 3 ]
  check "ulimit -n: one message for the batch" \
    [ "$(grep -c "cannot keep more files open, so no further file was started" "$said/err")" = 1 ]
  check "ulimit -n: the files in hand, two at most, fail" \
    [ "$(grep -c "The system cannot keep more files open" "$said/err")" -le 2 ]
  check "ulimit -n: names the files not begun" grep -q "not started, left as they were: " \
    "$said/err"
  check "ulimit -n: no system error numbers" lacks "system error" "$said/err"
  every_file_safe "ulimit -n" "$said/err"
  [ "$failed" = "$before" ] || sed 's/^/  /' "$said/out" "$said/err"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
