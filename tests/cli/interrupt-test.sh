#!/usr/bin/env bash
# Stopping the tool as a user does: Ctrl+C or a termination signal at the
# password prompt must give the terminal its echo back, and one in the middle of
# encrypting a file in place, or several, must leave the original byte for byte
# and nothing beside it. Signals and terminals are those of POSIX.
# usage: interrupt-test.sh TOOL   (a program that runs the tool)
set -u
exe=$(realpath "$1")
command -v python3 >/dev/null || { echo "skipped: needs python3 for a terminal"; exit 77; }

work=$(mktemp -d) keep=$(mktemp -d)
trap 'rm -rf "$work" "$keep"' EXIT
cd "$work" || exit 1
. "$(dirname "$0")/tool-run.sh"  # check(), only_files()

# Runs the tool on a terminal of its own until it asks for the password, stops
# it there (HOW: ctrl-c types the interrupt character, sigterm sends SIGTERM),
# and prints what the terminal looked like while it asked and after it ended,
# its exit status and its output.
at_prompt() {  # at_prompt HOW ARGS...
  python3 - "$exe" "$@" <<'EOF'
import fcntl, os, select, signal, subprocess, sys, termios, time

exe, how, args = sys.argv[1], sys.argv[2], sys.argv[3:]
master, slave = os.openpty()

def take_terminal():
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)

# A session of its own with the terminal as its controlling terminal, so the
# interrupt character reaches it as SIGINT. A signal ignored here would stay
# ignored in the tool, as it should for nohup.
signal.signal(signal.SIGINT, signal.SIG_DFL)
signal.signal(signal.SIGTERM, signal.SIG_DFL)
tool = subprocess.Popen([exe] + args, stdin=slave, stdout=slave, stderr=slave,
                        start_new_session=True, preexec_fn=take_terminal)
said = b""

def read_until(done, seconds):
    global said
    end = time.monotonic() + seconds
    while not done() and time.monotonic() < end:
        if select.select([master], [], [], 0.1)[0]:
            try:
                said += os.read(master, 4096)
            except OSError:
                break

read_until(lambda: b"Password:" in said, 20)
asked = b"Password:" in said
time.sleep(0.3)  # the prompt is written before echo goes off
echo_while_asking = bool(termios.tcgetattr(slave)[3] & termios.ECHO)
if how == "ctrl-c":
    os.write(master, termios.tcgetattr(slave)[6][termios.VINTR])
else:
    tool.send_signal(signal.SIGTERM)
try:
    status = tool.wait(timeout=20)
except subprocess.TimeoutExpired:
    tool.kill()
    status = "hung"
read_until(lambda: False, 0.3)
print("asked" if asked else "never asked")
print("echo while asking:", "on" if echo_while_asking else "off")
print("echo after:", "on" if termios.tcgetattr(slave)[3] & termios.ECHO else "off")
print("status:", status)
print(said.decode("utf-8", "replace"))
EOF
}

printf 'secret\n' >pw
head -c 5000 /dev/urandom >doc.txt
cp doc.txt "$keep/doc.txt"

for how in ctrl-c sigterm; do
  before=$failed
  at_prompt "$how" encrypt doc.txt >said 2>&1
  check "$how at the prompt: it asked, echo off" grep -q "^echo while asking: off" said &&
  check "$how at the prompt: echo restored" grep -q "^echo after: on" said
  check "$how at the prompt: exit status 130" grep -q "^status: 130$" said
  check "$how at the prompt: says nothing was changed" grep -q "nothing was changed" said
  check "$how at the prompt: file unchanged" cmp -s doc.txt "$keep/doc.txt"
  check "$how at the prompt: nothing beside it" only_files doc.txt pw said
  [ "$failed" = "$before" ] || sed 's/^/  /' said
done
rm -f said

# A stop while the body is written, after the key phase (the temporary file
# has begun to grow): the command must remove it and leave the original.
# A script's background job ignores SIGINT, so the tool gets the defaults back.
head -c $((64 * 1024 * 1024)) /dev/urandom >big.bin
cp big.bin "$keep/big.bin"
for sig in INT TERM; do
  before=$failed
  env --default-signal=INT,TERM "$exe" encrypt --password-file pw --yes big.bin >"$keep/said" 2>&1 &
  pid=$!
  for _ in $(seq 3000); do
    [ "$(stat -c %s big.TMP 2>/dev/null || echo 0)" -gt 0 ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  kill -"$sig" "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  # A tool killed by SIGINT also shows 130 here; its message tells the two apart.
  check "SIG$sig while encrypting: exit status 130" [ "$status" = 130 ]
  check "SIG$sig while encrypting: says the original is unchanged" \
    grep -qiE "unchanged|nothing was changed" "$keep/said"
  check "SIG$sig while encrypting: original byte for byte" cmp -s big.bin "$keep/big.bin"
  check "SIG$sig while encrypting: no temporary file left" only_files big.bin doc.txt pw
  [ "$failed" = "$before" ] || sed 's/^/  /' "$keep/said"
done

# A stop during a batch: the files in hand stop at their safe point, the file
# done stays done, no other file is begun, and the run names those it left.
# The files in hand are large enough (sparse, so the disk is spared) that
# neither can end before the stop reaches it, however loaded the machine.
rm -f big.bin "$keep/big.bin"
truncate -s 768M big.bin
cp --sparse=always big.bin big2.bin
cp --sparse=always big.bin "$keep/big.bin"
head -c 4000 /dev/urandom >a.txt
head -c 4000 /dev/urandom >d.txt
cp d.txt "$keep/d.txt"
before=$failed
# Two files in hand: the tool runs on two processors.
"${on_two[@]}" env --default-signal=INT "$exe" encrypt --password-file pw --yes \
  a.txt big.bin big2.bin d.txt \
  >"$keep/said" 2>&1 &
pid=$!
for _ in $(seq 3000); do
  [ "$(stat -c %s big.TMP 2>/dev/null || echo 0)" -gt 0 ] &&
    [ "$(stat -c %s big2.TMP 2>/dev/null || echo 0)" -gt 0 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
kill -INT "$pid" 2>/dev/null
wait "$pid"
status=$?
check "SIGINT in a batch: exit status 130" [ "$status" = 130 ]
check "SIGINT in a batch: the first file done" [ "$(head -c 8 a.txt)" = '$$-EN-$$' ]
check "SIGINT in a batch: the files in hand byte for byte" \
  cmp -s big.bin "$keep/big.bin" && cmp -s big2.bin "$keep/big.bin"
check "SIGINT in a batch: the last one not begun" cmp -s d.txt "$keep/d.txt"
check "SIGINT in a batch: names it" grep -q "left as they were: 'd.txt'" "$keep/said"
check "SIGINT in a batch: the summary counts the stopped files" \
  grep -qx "encrypted: 1 of 4 files, 1 skipped, 2 stopped" "$keep/said"
check "SIGINT in a batch: each stopped file named, in the run's words" \
  [ "$(grep -cx "sealwright: error: 'big2\?\.bin': Stopped\. The file is unchanged\." "$keep/said")" = 2 ]
check "SIGINT in a batch: no temporary file left" only_files a.txt big.bin big2.bin d.txt doc.txt pw
[ "$failed" = "$before" ] || sed 's/^/  /' "$keep/said"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
