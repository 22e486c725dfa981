#!/usr/bin/env bash
# Runs the window's tests (gui_tests.exe) under Wine on a private Xvfb display,
# in a Wine prefix of its own; the tests start and drive the program. The
# loader is the one for the program's machine: wine64 for x86-64, the 32-bit
# loader for 32-bit x86 (run in the same 64-bit prefix, as on 64-bit Windows).
#
# usage: run-gui-tests.sh GUI_TESTS_EXE SEALWRIGHT_EXE WORK_DIR [GoogleTest options]
#   SW_SAVE_SCREENSHOTS=1  also writes docs/screenshot-en.png, docs/screenshot-sv.png,
#                          docs/screenshot-144dpi.png and the window holding several files,
#                          docs/screenshot-list-96.png and docs/screenshot-list-144dpi.png,
#                          and the result of a batch of 300 files,
#                          docs/screenshot-batch-result-96.png and -192.png (needs ImageMagick)
# Exit: 0 passed, 1 failures, 77 skipped (no Xvfb, or no Wine for the program's machine).
set -u
[ $# -ge 3 ] || { echo "usage: $0 GUI_TESTS_EXE SEALWRIGHT_EXE WORK_DIR [options]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
wineserver=/usr/lib/wine/wineserver
skip() { echo "SKIP: $*"; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
case "$("$root/scripts/pe-machine" "$2")" in
  8664) wine=/usr/lib/wine/wine64 ;;
  014c)
    wine=/usr/lib/wine/wine
    why=$("$root/scripts/probe-32bit") || skip "$why"
    ;;
  *) skip "neither a 64-bit nor a 32-bit x86 program: $2" ;;
esac
[ -x "$wine" ] || skip "$wine is not installed"
save=${SW_SAVE_SCREENSHOTS:-0}
[ "$save" != 1 ] || command -v convert >/dev/null || { echo "ImageMagick is needed" >&2; exit 1; }
tests=$(realpath "$1") exe=$(realpath "$2")
mkdir -p "$3"
work=$(cd "$3" && pwd -P)
shift 3
# One run at a time in a work folder: a second one would delete the program
# under the first one's tests and end its Wine.
exec 8>"$work.lock"
flock 8
# A run that was killed may have left the program's folder locked.
chattr -R -i "$work/Program Files" 2>/dev/null
export WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winedbg.exe=d"

xvfb_pid=
cleanup() {
  # The tests unlock the program's folder themselves, unless they were killed.
  chattr -R -i "$work/Program Files" 2>/dev/null
  "$wineserver" -k 2>/dev/null
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A virtual desktop (fast closes, title bars) and the font of the caption
# buttons; the screen is large enough for the window at 192 DPI. Drive D:
# holds the user's files.
screen=1280x1024
"$root/scripts/wine-prefix" >/dev/null || { echo "cannot create the Wine prefix" >&2; exit 1; }
if [ ! -f "$WINEPREFIX/.gui-ready-$screen" ]; then
  "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d $screen /f >/dev/null 2>&1
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  "$wineserver" -w
  touch "$WINEPREFIX/.gui-ready-$screen"
fi
mkdir -p "$work/files"
ln -sfn "$work/files" "$WINEPREFIX/dosdevices/d:"

rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 ${screen}x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
"$wineserver" -p

# C.UTF-8, an installed locale: the tests make files with names outside ASCII.
windows() { local path=${1//\//\\}; echo "Z:$path"; }
LC_ALL=C.UTF-8 SW_WINE_LOADER=$wine "$wine" "$tests" --gtest_color=no "$@" "$(windows "$exe")" \
  "$(windows "$work")"
status=$?
# Only a run that took the pictures saves them: the benchmark's run takes none.
if [ $status = 0 ] && [ "$save" = 1 ] && [ -e "$work/window-en.bmp" ]; then
  for tag in en sv 144dpi list-96 list-144dpi batch-result-96 batch-result-192; do
    convert "$work/window-$tag.bmp" -strip "$root/docs/screenshot-$tag.png" || status=1
  done
fi
exit $status
