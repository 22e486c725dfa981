#!/usr/bin/env bash
# Faults as a user meets them: a disk that fills up while the encrypted file is
# written, and an original that may not be overwritten. The original must stay,
# nothing half-written may stay beside it, and the tool must not report success.
# Needs root (to mount a small tmpfs and to run the tool as an ordinary user);
# skipped otherwise. Under Wine the small disk is a drive letter.
# usage: faults-test.sh TOOL   (a program that runs the tool; SW_TOOL_SYSTEM=windows
#        when the tool runs under Wine)
set -u
program=$(realpath "$1")
windows() { [ "${SW_TOOL_SYSTEM:-posix}" = windows ]; }
if [ "$(id -u)" != 0 ]; then echo "skipped: needs root for mount and setpriv"; exit 77; fi

work=$(mktemp -d)
chmod 755 "$work"
small="$work/small"
mkdir "$small"
cleanup() {
  umount "$work/ro" 2>/dev/null
  umount "$small" 2>/dev/null
  [ -n "${drive:-}" ] && rm -f "$drive"
  rm -rf "$work"
}
trap cleanup EXIT
mount -t tmpfs -o size=256k tmpfs "$small" || { echo "skipped: cannot mount tmpfs"; exit 77; }

said="$work/said"
mkdir "$said"
exec 3>&1
. "$(dirname "$0")/tool-run.sh"


# A name for the small disk as the program sees it.
if windows; then
  root=$(cd "$(dirname "$0")/../.." && pwd)
  prefix="${SW_WINEPREFIX:-$root/build/wineprefix}"
  WINEPREFIX=$prefix "$root/scripts/wine-prefix" >/dev/null
  drive="$prefix/dosdevices/q:"
  ln -sfn "$small" "$drive"
  small_name='Q:\'
else
  small_name="$small/"
fi

printf 'secret\n' >"$work/pw"
chmod 644 "$work/pw"

# Full disk: 160 KiB of plain text leaves no room for its encrypted copy.
head -c 163840 /dev/urandom >"$small/big.bin"
cp "$small/big.bin" "$work/big.copy"
tool() { "$program" "$@"; }
run encrypt --password-file "$work/pw" --yes "${small_name}big.bin" >"$work/out" 2>&1
status=$?
check "full disk: exit status 3" [ "$status" = 3 ]
lacks() { ! grep -q "$1" "$2"; }
check "full disk: no success report" lacks "Done!" "$work/out"
check "full disk: original unchanged" cmp -s "$small/big.bin" "$work/big.copy"
check "full disk: no temporary file left" [ "$(ls -A "$small")" = "big.bin" ]

# A read-only original, for an ordinary user: it could not be destroyed, so it
# is refused before any work, and nothing is made beside it.
mkdir "$work/ro"
head -c 5000 /dev/urandom >"$work/ro/doc.txt"
cp "$work/ro/doc.txt" "$work/doc.copy"
chmod 444 "$work/ro/doc.txt"
chown -R nobody:nogroup "$work/ro"
as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/home")
if windows; then
  # Wine refuses a prefix that belongs to another user: the ordinary user gets one.
  mkdir -p "$work/home" && chown nobody:nogroup "$work/home"
  as_user+=(SW_WINEPREFIX="$work/home/prefix")
  tool() { "${as_user[@]}" "$program" "$@"; }
  run encrypt --password-file "$work/pw" --yes "$work/ro/doc.txt" >"$work/out" 2>&1
  status=$?
  WINEPREFIX="$work/home/prefix" setpriv --reuid=nobody --regid=nogroup --clear-groups \
    /usr/lib/wine/wineserver -k 2>/dev/null
else
  tool() { "${as_user[@]}" "$program" "$@"; }
  run encrypt --password-file "$work/pw" --yes "$work/ro/doc.txt" >"$work/out" 2>&1
  status=$?
fi
check "read-only: refused, exit status 2" [ "$status" = 2 ]
check "read-only: says why" grep -q "is read-only" "$work/out"
check "read-only: original unchanged" cmp -s "$work/ro/doc.txt" "$work/doc.copy"
check "read-only: nothing left beside it" [ "$(ls -A "$work/ro")" = "doc.txt" ]
[ "$failed" = 0 ] || cat "$work/out"

# The complete plain text of an interrupted decryption, on a disk that has
# since become read-only: the next run reads it, says it is complete, and
# writes nothing.
if ! windows; then
  tool() { "$program" "$@"; }
  mkdir "$work/rw" "$work/ro"
  head -c 7000 /dev/urandom >"$work/rw/doc.txt"
  cp "$work/rw/doc.txt" "$work/doc.plain"
  run encrypt --password-file "$work/pw" --yes "$work/rw/doc.txt" >/dev/null 2>&1
  cp "$work/doc.plain" "$work/rw/doc.TMP"
  if mount --bind "$work/rw" "$work/ro" && mount -o remount,ro,bind "$work/ro"; then
    run decrypt --password-file "$work/pw" --yes "$work/ro/doc.txt" >"$work/out" 2>&1
    status=$?
    check "read-only disk: refused, exit status 2" [ "$status" = 2 ]
    check "read-only disk: the .TMP is complete" grep -q "complete decrypted content" "$work/out"
    umount "$work/ro"
    check "read-only disk: the .TMP as it was" cmp -s "$work/rw/doc.TMP" "$work/doc.plain"
  else
    echo "note: no read-only bind mount here; that part is left out"
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
