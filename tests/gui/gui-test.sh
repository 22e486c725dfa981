#!/usr/bin/env bash
# Tests the Windows program through its window: the 64-bit Sealwright.exe runs
# under wine64 on a private Xvfb display, in a Wine prefix of its own, and
# gui_driver types, clicks and answers its message boxes from outside.
#
# usage: gui-test.sh SEALWRIGHT_EXE GUI_DRIVER_EXE WORK_DIR
#   SW_SAVE_SCREENSHOTS=1  also writes docs/screenshot-en.png, docs/screenshot-sv.png and
#                          docs/screenshot-144dpi.png
# Exit: 0 all passed, 1 failures, 77 skipped (no Xvfb, Wine or ImageMagick; a 32-bit build).
set -u

[ $# -eq 3 ] || { echo "usage: $0 SEALWRIGHT_EXE GUI_DRIVER_EXE WORK_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

skip() { echo "SKIP: $*"; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -x "$wine" ] || skip "wine64 is not installed"
command -v import >/dev/null && command -v convert >/dev/null || skip "ImageMagick is not installed"
# Only 64-bit programs can run here.
[ "$("$root/scripts/pe-machine" "$1")" = 8664 ] || skip "not a 64-bit program: $1"

exe=$(realpath "$1")
driver=$(realpath "$2")
mkdir -p "$3"
work=$(cd "$3" && pwd -P)
files=$work/files                 # drive D: of the prefix
progdir="$work/Program Files"     # a blank in the program's path on purpose
app="$progdir/Sealwright.exe"
app_win="Z:${app//\//\\}"
ini=$progdir/Sealwright.INI

export WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winedbg.exe=d"

app_pid=
xvfb_pid=
progdir_locked=
# Gives the program's folder back its rights (see lock_progdir).
unlock_progdir() {
  [ -n "$progdir_locked" ] || return 0
  chattr -i "$progdir" "$ini" 2>/dev/null
  chmod u+w "$progdir" "$ini" 2>/dev/null
  progdir_locked=
}
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  unlock_progdir
  "$wineserver" -k 2>/dev/null
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- The prefix: a virtual desktop (fast closes, title bars) and the font of
# the caption buttons. The screen is large enough for the window at 192 DPI.
screen=1280x1024
"$root/scripts/wine-prefix" >/dev/null || { echo "cannot create the Wine prefix" >&2; exit 1; }
if [ ! -f "$WINEPREFIX/.gui-ready-$screen" ]; then
  "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d $screen /f >/dev/null 2>&1
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  "$wineserver" -w
  touch "$WINEPREFIX/.gui-ready-$screen"
fi
# A run that was killed may have left the program's folder locked.
chattr -R -i "$progdir" 2>/dev/null
rm -rf "$files" "$progdir"
mkdir -p "$files" "$progdir"
ln -sfn "$files" "$WINEPREFIX/dosdevices/d:"
cp "$exe" "$app"

rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 ${screen}x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
"$wineserver" -p
# A run stopped inside test_high_dpi may have left the prefix at another DPI.
if awk '/^\[/ { section = $0 } section ~ /^\[Control Panel\\\\Desktop\]/ && /^"LogPixels"=/ &&
    !/=dword:00000060$/ { found = 1 } END { exit !found }' "$WINEPREFIX/user.reg" 2>/dev/null; then
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
fi

# --- Checks.
passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAIL: $*"
}
check() {  # what, expected, actual
  if [ "$2" == "$3" ]; then pass; else fail "$1: expected [$2], got [$3]"; fi
}
check_match() {  # what, extended regular expression, actual
  if [[ $3 =~ $2 ]]; then pass; else fail "$1: [$3] does not match /$2/"; fi
}
check_true() {  # what, then a command that must succeed
  local what=$1
  shift
  if "$@"; then pass; else fail "$what"; fi
}

# --- The program and the driver. Both run with the locale under test.
lang=en_US.UTF-8
trace=$work/driver.trace  # the commands the driver began, one a line
trace_win="Z:${trace//\//\\}"
exec 4>&1  # the log, for notes from inside captured calls
# A driver that failed without a word of its own: the helper, not the program
# under test, crashed.
died_silently() { [ "$1" -ne 0 ] && ! grep -q "gui_driver:" "$2"; }  # status, its standard error
# Runs the driver. Now and then, under load, Wine ends a starting driver with
# exit 1 before its first command: such a start did nothing and is made once
# more.
drv() {
  local status attempt
  for attempt in 1 2; do
    : >"$trace"
    LC_ALL=$lang GUI_DRIVER_TRACE=$trace_win "$wine" "$driver" "$@" 2>"$work/driver.raw-err"
    status=$?
    [ $attempt = 1 ] && [ ! -s "$trace" ] && died_silently $status "$work/driver.raw-err" || break
    echo "note: driver ($*) ended with exit $status before its first command; started again" >&4
  done
  cat "$work/driver.raw-err" >&2
  return $status
}
# Runs driver commands; their output lines go to R. A failing driver is a
# failed check, and the caller gives up on its group. A driver that died
# silently is run once more when all it did was look.
only_looks() {
  local word
  for word in "$@"; do
    case $word in
      set-text | select | click | focus | drop | answer-box | menu-command | close | post | send | \
        dpi-changed)
        return 1 ;;
    esac
  done
}
ask() {
  local out status
  out=$(drv "$@" 2>"$work/driver.err")
  status=$?
  if died_silently $status "$work/driver.err" && only_looks "$@"; then
    echo "note: driver ($*) died with exit $status after beginning [$(paste -sd, "$trace")]; asked again"
    out=$(drv "$@" 2>"$work/driver.err")
    status=$?
  fi
  if [ $status -ne 0 ]; then
    fail "driver ($*) exit $status after beginning [$(paste -sd, "$trace")]: $(cat "$work/driver.err")"
    R=()
    return 1
  fi
  mapfile -t R <<<"$out"
}
start_app() {  # LC_ALL, then the program's arguments
  lang=$1
  shift
  (cd "$progdir" && LC_ALL=$lang exec "$wine" "$app" "$@") >>"$work/app.log" 2>&1 &
  app_pid=$!
  ask wait-window 60
}
# Closes the window, after any box a failed check left open; a program that
# does not end is killed and counted.
stop_app() {
  [ -n "$app_pid" ] || return 0
  local box
  for _ in 1 2 3; do
    box=$(drv box 2>/dev/null) && [ -n "$box" ] && [ "$box" != none ] || break
    dismiss "$box" >/dev/null 2>&1
  done
  drv close >/dev/null 2>&1
  # Ending takes a Wine process well under a second alone, but several seconds
  # while other tests keep both cores busy: 40 s tells a hang from a slow end.
  for _ in $(seq 400); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    box=$(drv box 2>/dev/null)
    fail "the program did not end when its window was closed (box: ${box:-none})"
    kill -9 "$app_pid"
  fi
  wait "$app_pid" 2>/dev/null
  app_exit=$?
  app_pid=
}
win() { local name=$1; echo "D:\\${name//\//\\}"; }    # a file under $files, as the program sees it
# Closes a box without consequences: No to a question, Cancel otherwise.
dismiss() { if [[ ${1-} == Confirm\|* || ${1-} == Bekräfta\|* ]]; then drv answer-box 7; else drv answer-box 2; fi; }
# A regular expression that matches exactly the given text.
exactly() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\^]/\\&/g; s/[.|$(){}?+*]/[&]/g')"; }
# Waits for the next box and answers it when it matches the regular
# expression; another box is a failure and is dismissed. The box stays in R.
# Driver commands after the answer run in the same driver, at once, and their
# output lines take R instead: a short phase that follows the answer is not
# missed while a new driver starts.
next_box() {  # what, timeout, regular expression, answer [, driver commands]
  ask wait-box "$2" || return 1
  local box=${R[0]}
  if [[ $box =~ $3 ]]; then
    pass
    if [ $# -gt 4 ]; then
      ask answer-box "$4" "${@:5}"
      return
    fi
    drv answer-box "$4"
    R=("$box")
    return 0
  fi
  fail "$1: unexpected box [$box]"
  dismiss "$box"
  R=("$box")
  return 1
}

IDC_FILENAME_LABEL=1001 IDC_FILENAME=1002 IDC_BROWSE=1003 IDC_PASSWORD_LABEL=1004
IDC_PASSWORD=1005 IDC_REPEAT_LABEL=1006 IDC_REPEAT=1007 IDC_ENCRYPTION=1008
IDC_STATUS=1009 IDC_PERCENT=1010 IDC_ENCRYPT=1011 IDC_DECRYPT=1012
IDM_ADD_INTEGRATION=2001 IDM_REMOVE_INTEGRATION=2002 IDM_ABOUT=2004
IDYES=6 IDNO=7 IDOK=1 IDCANCEL=2
items="AES 128-bit (CBC)|AES 256-bit (CBC)|Blowfish 128-bit (CBC)|Blowfish 256-bit (CBC)|Blowfish 384-bit (CBC)"
signature='$$-EN-$$'

# --- Captions in one language: window, labels, buttons, menu, list, dialogs.
# A full check looks at every caption; a short one decides the language.
en_caption="Sealwright 3.50"
en_texts=("Filename:" "&Browse..." "Password:" "Repeat password:" "&Encrypt!" "&Decrypt!")
en_menu="popup &File|  2001 &Add/update integration with Windows|  2002 &Remove integration with Windows|  sep -|  2003 &Quit!|popup &Help|  2004 &About..."
en_browse="Browse..."
en_about="About Sealwright 3.50"
en_about_text="Sealwright was created by the Sealwright developers."
sv_caption="Förseglaren 3.50"
sv_texts=("Filnamn:" "&Bläddra..." "Lösenord:" "Upprepa lösenordet:" "&Kryptera!" "&Dekryptera!")
sv_menu="popup &Arkiv|  2001 &Lägg till/uppdatera integrering med Windows|  2002 &Ta bort integrering med Windows|  sep -|  2003 &Avsluta!|popup &Hjälp|  2004 &Om..."
sv_browse="Bläddra..."
sv_about="Om Förseglaren 3.50"
sv_about_text="Förseglaren är skapad av utvecklarna av Sealwright."
text_ids=("$IDC_FILENAME_LABEL" "$IDC_BROWSE" "$IDC_PASSWORD_LABEL" "$IDC_REPEAT_LABEL" "$IDC_ENCRYPT"
  "$IDC_DECRYPT")

# The menu with the shortcut texts cut off, items joined by "|".
menu_texts() { drv menu | sed 's/\\t.*//' | paste -sd'|'; }

check_language() {  # label, sv|en, full|short
  local label=$1 language=$2 depth=$3 caption texts menu i
  if [ "$language" = sv ]; then
    caption=$sv_caption texts=("${sv_texts[@]}") menu=$sv_menu
  else
    caption=$en_caption texts=("${en_texts[@]}") menu=$en_menu
  fi
  ask caption text $IDC_FILENAME_LABEL || return
  check "$label: window caption" "$caption" "${R[0]}"
  check "$label: file label" "${texts[0]}" "${R[1]}"
  [ "$depth" = full ] || return
  local queries=()
  for i in "${text_ids[@]}"; do queries+=(text "$i"); done
  ask "${queries[@]}" items $IDC_ENCRYPTION || return
  for i in "${!text_ids[@]}"; do
    check "$label: caption of control ${text_ids[$i]}" "${texts[$i]}" "${R[$i]}"
  done
  check "$label: cipher items" "$items" "${R[6]}"
  check "$label: menu" "$menu" "$(menu_texts)"

  local browse about about_text
  if [ "$language" = sv ]; then
    browse=$sv_browse about=$sv_about about_text=$sv_about_text
  else
    browse=$en_browse about=$en_about about_text=$en_about_text
  fi
  ask click $IDC_BROWSE || return
  next_box "$label: file dialog" 30 "$(exactly "$browse|")" $IDCANCEL || return
  ask text $IDC_FILENAME focus && check "$label: Browse cancelled: name and focus unchanged" "|$IDC_BROWSE" \
    "${R[0]}|${R[1]}"
  ask menu-command $IDM_ABOUT || return
  next_box "$label: about box" 10 "$(exactly "$about|$about_text")" $IDOK
}

test_languages() {
  start_app en_US.UTF-8 && check_language "en_US" en full
  stop_app
  start_app sv_SE.UTF-8 && check_language "sv_SE" sv full
  stop_app
  start_app sv_FI.UTF-8 && check_language "sv_FI" en short
  stop_app
  start_app sv_SE.UTF-8 /ENGLISH && check_language "sv_SE /ENGLISH" en short
  stop_app
  # Lower case matches; the first switch wins.
  start_app en_US.UTF-8 /swedish /ENGLISH && check_language "en_US /swedish /ENGLISH" sv short
  stop_app
  # Only the whole switch counts.
  start_app en_US.UTF-8 /SWED -SWEDISH && check_language "en_US /SWED -SWEDISH" en short
  stop_app
}

# --- The rest of the window's table: sizes, fonts, edits, list, frame, tab order.
# The design at 96 DPI: left, top, width, height; 0 is the client area.
declare -A design_rects=(
  [0]="0 0 265 393"
  [$IDC_FILENAME_LABEL]="24 24 49 13" [$IDC_FILENAME]="24 40 217 23"
  [$IDC_BROWSE]="136 72 105 33" [$IDC_PASSWORD_LABEL]="24 120 57 13"
  [$IDC_PASSWORD]="24 136 217 23" [$IDC_REPEAT_LABEL]="24 176 117 13"
  [$IDC_REPEAT]="24 192 217 23" [$IDC_ENCRYPTION]="24 233 217 23"
  [$IDC_STATUS]="24 275 217 20" [$IDC_PERCENT]="24 299 217 20"
  [$IDC_ENCRYPT]="24 336 105 33" [$IDC_DECRYPT]="136 336 105 33")
label_ids=("$IDC_FILENAME_LABEL" "$IDC_PASSWORD_LABEL" "$IDC_REPEAT_LABEL")
test_window_table() {
  start_app en_US.UTF-8 || { stop_app; return; }
  local id expected
  for id in "${!design_rects[@]}"; do
    ask rect "$id" || continue
    # A label's width follows its text in the font at hand (Wine has no Verdana).
    case $id in
      "$IDC_FILENAME_LABEL" | "$IDC_PASSWORD_LABEL" | "$IDC_REPEAT_LABEL")
        check "position and height of label $id" "$(cut -d' ' -f1,2,4 <<<"${design_rects[$id]}")" \
          "$(cut -d' ' -f1,2,4 <<<"${R[0]}")" ;;
      *) check "position and size of control $id" "${design_rects[$id]}" "${R[0]}" ;;
    esac
  done
  # Face and character height; the window's own font is regular and ANSI.
  for id in $IDC_FILENAME_LABEL $IDC_PASSWORD_LABEL $IDC_REPEAT_LABEL $IDC_BROWSE $IDC_ENCRYPT; do
    ask font "$id" && check "font of control $id" "Verdana|-11|400|0" "${R[0]}"
  done
  for id in $IDC_FILENAME $IDC_PASSWORD $IDC_REPEAT $IDC_ENCRYPTION $IDC_STATUS $IDC_PERCENT; do
    ask font "$id" && check "font of control $id" "Fixedsys|12" "$(echo "${R[0]}" | awk -F'|' '{h = $2 < 0 ? -$2 : $2; print $1 "|" h}')"
  done
  for id in $IDC_PASSWORD $IDC_REPEAT; do
    # EM_GETPASSWORDCHAR, EM_GETLIMITTEXT
    ask send "$id" 0xD2 0 0 send "$id" 0xD5 0 0 || continue
    check "password character of control $id" 42 "${R[0]}"
    check "length limit of control $id" 8192 "${R[1]}"
  done
  ask style $IDC_ENCRYPTION send $IDC_ENCRYPTION 0x154 0 0 selected $IDC_ENCRYPTION \
    style $IDC_STATUS style $IDC_PERCENT style 0 tab-order || { stop_app; return; }
  check "the cipher list is a drop-down list" 3 "$((0x${R[0]} & 3))"
  check "item height of the cipher list" 15 "${R[1]}"
  check "the design selects item 1" 1 "${R[2]}"
  check "status line centred" 1 "$((0x${R[3]} & 0x1F))"
  check "percentage line centred" 1 "$((0x${R[4]} & 0x1F))"
  # WS_THICKFRAME, WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_SYSMENU
  check "frame: fixed, minimize box, no maximize box, system menu" "0 0 1 1" \
    "$(((0x${R[5]} >> 18) & 1)) $(((0x${R[5]} >> 16) & 1)) $(((0x${R[5]} >> 17) & 1)) $(((0x${R[5]} >> 19) & 1))"
  check "tab order" "$IDC_FILENAME $IDC_BROWSE $IDC_PASSWORD $IDC_REPEAT $IDC_ENCRYPTION $IDC_ENCRYPT $IDC_DECRYPT" "${R[6]}"
  ask enabled $IDC_ENCRYPT enabled $IDC_DECRYPT default-button text $IDC_STATUS text $IDC_PERCENT focus
  check "start: buttons, default button, status lines, focus" "0 0 none   $IDC_FILENAME" "${R[*]}"
  check "menu shows the shortcuts" "2003 Ctrl+Q|2004 F1" \
    "$(drv menu | sed -n 's/^ *\(200[34]\) .*\\t\(.*\)$/\1 \2/p' | paste -sd'|')"
  stop_app
}

# --- The button rule: Encrypt for a plain file, Decrypt for an encrypted one,
# nothing for a missing name or a folder.
test_button_rule() {
  head -c 1000 /dev/urandom >"$files/plain.bin"
  printf 'abc' >"$files/short.bin"
  : >"$files/empty.bin"
  { printf '%s' "$signature"; head -c 40 /dev/urandom; } >"$files/sealed.bin"
  mkdir -p "$files/folder"
  start_app en_US.UTF-8 || { stop_app; return; }
  local name expected
  for case in "plain.bin:1 0 $IDC_ENCRYPT" "short.bin:1 0 $IDC_ENCRYPT" "empty.bin:1 0 $IDC_ENCRYPT" \
    "sealed.bin:0 1 $IDC_DECRYPT" "folder:0 0 none" "missing.bin:0 0 none"; do
    name=${case%%:*} expected=${case#*:}
    ask set-text $IDC_FILENAME "$(win "$name")" enabled $IDC_ENCRYPT enabled $IDC_DECRYPT default-button &&
      check "buttons for $name" "$expected" "${R[*]}"
  done
  ask set-text $IDC_FILENAME "" enabled $IDC_ENCRYPT enabled $IDC_DECRYPT default-button &&
    check "buttons for an empty name" "0 0 none" "${R[*]}"
  stop_app
}

# --- Validation: each message of the encrypt command, and No to "Continue?".
# Prints the box that a click on the button brings, and answers it.
click_for_box() {  # button
  ask click "$1" wait-box 20 || return 1
  local box=${R[0]}
  dismiss "$box"
  R=("$box")
}
try_encrypt() {  # what, file, password, repeated password, expected box
  ask set-text $IDC_FILENAME "$(win "$2")" set-text $IDC_PASSWORD "$3" set-text $IDC_REPEAT "$4" || return
  click_for_box $IDC_ENCRYPT && check "$1" "$5" "${R[0]}"
}
test_validation() {
  head -c 5000 /dev/urandom >"$files/check.bin"
  cp "$files/check.bin" "$work/check.orig"
  start_app en_US.UTF-8 || { stop_app; return; }
  local specify="Error|Specify the password." ansi="Error|The password can only contain ANSI chars."
  try_encrypt "empty password" check.bin "" "secret" "$specify"
  try_encrypt "empty repeated password" check.bin "secret" "" "$specify"
  try_encrypt "euro sign in the password" check.bin 'ab\u{20AC}' 'ab\u{20AC}' "$ansi"
  try_encrypt "euro sign in the repeated password" check.bin "abc" 'ab\u{20AC}' "$ansi"
  try_encrypt "passwords differing in case" check.bin "Secret" "secret" "Error|Passwords do not match."
  : >"$files/check.TMP"
  # A work file found is described, never touched: this one is of unknown origin.
  try_encrypt "temporary file exists" check.bin "secret" "secret" \
    "Error|The temporary file (.TMP) that will be used already exists: $(win check.TMP). It is not encrypted. It may be a file of your own, or plain text from an interrupted decryption. Move or rename it, then try again."
  rm -f "$files/check.TMP"
  # The file changes after the button rule enabled Encrypt.
  ask set-text $IDC_FILENAME "$(win check.bin)" set-text $IDC_PASSWORD secret set-text $IDC_REPEAT secret
  mv "$files/check.bin" "$files/check.away"
  click_for_box $IDC_ENCRYPT && check "file deleted after the rule ran" \
    "Error|Specify an existing file that is not already encrypted." "${R[0]}"
  { printf '%s' "$signature"; head -c 100 /dev/urandom; } >"$files/check.bin"
  click_for_box $IDC_ENCRYPT && check "file encrypted after the rule ran" \
    "Error|Specify an existing file that is not already encrypted." "${R[0]}"
  mv "$files/check.away" "$files/check.bin"
  ask text $IDC_FILENAME enabled $IDC_ENCRYPT && check "fields kept after the messages" "$(win check.bin) 1" "${R[*]}"

  # An accented letter is ANSI; No to "Continue?" changes nothing.
  try_encrypt "e with acute accent accepted" check.bin 'caf\u{E9}' 'caf\u{E9}' "Confirm|Continue?"
  ask sleep 1 box text $IDC_FILENAME enabled $IDC_ENCRYPT &&
    check "after No: no further box, fields and buttons kept" "none $(win check.bin) 1" "${R[*]:0:3}"
  check_true "after No: the file is unchanged" cmp -s "$files/check.bin" "$work/check.orig"
  check_true "after No: no temporary file" test ! -e "$files/check.TMP"

  # Decrypt refuses a file that stopped being encrypted after the rule ran.
  { printf '%s' "$signature"; head -c 100 /dev/urandom; } >"$files/sealed2.bin"
  ask set-text $IDC_FILENAME "$(win sealed2.bin)" set-text $IDC_PASSWORD secret set-text $IDC_REPEAT secret
  head -c 100 /dev/urandom >"$files/sealed2.bin"
  click_for_box $IDC_DECRYPT && check "decrypt: file no longer encrypted" \
    "Error|Specify an existing file that is encrypted." "${R[0]}"
  stop_app
}

# --- The warning before encrypting with a Blowfish item: warning icon, Yes and
# No with No the default; No changes nothing, Yes leads to the usual question.
# AES items and decryption go straight to the question.
weak_warning() {  # item: the warning box as the driver prints it, in English
  local item
  item=$(cut -d'|' -f$(($1 + 1)) <<<"$items")
  printf 'Warning|"%s" gives almost no protection: whoever guesses the first 8 bytes of a file can read all of it. This setting exists only to open older files; use "AES 256-bit (CBC)" to protect a file.\\n\\nEncrypt with "%s" anyway?' \
    "$item" "$item"
}
sv_weak_warning='Varning|"Blowfish 256-bit (CBC)" ger nästan inget skydd: den som gissar de första 8 byten i en fil kan läsa hela filen. Inställningen finns bara för att öppna äldre filer; använd "AES 256-bit (CBC)" för att skydda en fil.\n\nVill du ändå kryptera med "Blowfish 256-bit (CBC)"?'
# After a refusal: no further box, the fields as they were, the file untouched.
check_untouched() {  # what, file, item
  ask sleep 1 box text $IDC_FILENAME selected $IDC_ENCRYPTION enabled $IDC_ENCRYPT &&
    check "$1: no further box, fields kept" "none|$(win "$2")|$3|1" "$(IFS='|'; echo "${R[*]:0:4}")"
  check_true "$1: the file is unchanged" cmp -s "$files/$2" "$work/$2.orig"
  check_true "$1: no temporary file" test ! -e "$files/${2%.*}.TMP"
}
test_weak_cipher_warning() {
  head -c 3000 /dev/urandom >"$files/weak.bin"
  cp "$files/weak.bin" "$work/weak.bin.orig"
  start_app en_US.UTF-8 || { stop_app; return; }
  local item
  for item in 2 3 4; do
    fill_in weak.bin secret $item && ask click $IDC_ENCRYPT wait-box 20 box-kind || continue
    check "item $item: the warning" "$(weak_warning $item)" "${R[0]}"
    check "item $item: warning icon, Yes and No, No the default" "warning|6,7|7" "${R[1]}"
    drv answer-box $IDNO
    check_untouched "item $item, No to the warning" weak.bin $item
  done
  # Yes: the usual question follows; No to it still changes nothing.
  fill_in weak.bin secret 4 && ask click $IDC_ENCRYPT &&
    next_box "item 4: the warning" 20 "$(exactly "$(weak_warning 4)")" $IDYES &&
    next_box "item 4, Yes to the warning: the question follows" 20 "$(exactly "Confirm|Continue?")" $IDNO &&
    check_untouched "item 4, Yes to the warning, No to the question" weak.bin 4
  # The question, unlike the warning, has Yes as its default.
  for item in 0 1; do
    fill_in weak.bin secret $item && ask click $IDC_ENCRYPT wait-box 20 box-kind || continue
    check "item $item: no warning, the question" "Confirm|Continue? question|6,7|6" "${R[*]}"
    drv answer-box $IDNO
  done
  stop_app
  start_app sv_SE.UTF-8 && fill_in weak.bin secret 3 && ask click $IDC_ENCRYPT &&
    next_box "item 3 in Swedish: the warning" 20 "$(exactly "$sv_weak_warning")" $IDNO &&
    check_untouched "item 3 in Swedish, No to the warning" weak.bin 3
  stop_app
}

# --- Full encryption and decryption through the window, one file per cipher
# item; on item 1 also a wrong password, a wrong item and No to the last question.
speed_en="^Information[|]Done! Speed for the %s: [0-9]+[.,][0-9]{2} MB / second[.]$"
final_question="Confirm|The file is now encrypted to a temporary file. Would you like to complete the encryption and destroy the original file and replace it with the encrypted temporary file?"
wrong_password="Error|An error occurred. Either the password is wrong or the file is damaged. Also make sure that the same algorithm and stength were used at encryption."

fill_in() {  # file, password, item
  ask set-text $IDC_FILENAME "$(win "$1")" set-text $IDC_PASSWORD "$2" set-text $IDC_REPEAT "$2" \
    select $IDC_ENCRYPTION "$3"
}
# The idle state after a command that passed its question: empty fields and
# lines, both buttons off, the focus in the file name.
check_idle() {  # what
  ask text $IDC_FILENAME text $IDC_PASSWORD text $IDC_REPEAT enabled $IDC_ENCRYPT enabled $IDC_DECRYPT \
    text $IDC_STATUS text $IDC_PERCENT focus &&
    check "$1: idle with empty fields" "|||0|0|||$IDC_FILENAME" "$(IFS='|'; echo "${R[*]}")"
}
encrypt_file() {  # what, file, password, item
  fill_in "$2" "$3" "$4" && ask click $IDC_ENCRYPT || return 1
  if [ "$4" -ge 2 ]; then
    next_box "$1: Blowfish warning" 20 "$(exactly "$(weak_warning "$4")")" $IDYES || return 1
  fi
  next_box "$1: first question" 20 "$(exactly "Confirm|Continue?")" $IDYES &&
    next_box "$1: last question" 180 "$(exactly "$final_question")" $IDYES &&
    next_box "$1: speed report" 180 "$(printf "$speed_en" encryption)" $IDOK
}
decrypt_file() {  # what, file, password, item, regular expression of the last box
  fill_in "$2" "$3" "$4" && ask click $IDC_DECRYPT || return 1
  next_box "$1: question" 20 "$(exactly "Confirm|Continue?")" $IDYES &&
    next_box "$1: result" 180 "$5" $IDOK
}
test_round_trips() {
  start_app en_US.UTF-8 || { stop_app; return; }
  local item name
  for item in 0 1 2 3 4; do
    name=round$item.dat
    head -c $((10000 + item * 4099)) /dev/urandom >"$files/$name"
    cp "$files/$name" "$work/$name.orig"
    if [ $item = 1 ]; then
      # No to the last question: the temporary file goes, the file stays.
      fill_in $name "pw-$item" $item && ask click $IDC_ENCRYPT &&
        next_box "item $item: first question" 20 "$(exactly "Confirm|Continue?")" $IDYES &&
        next_box "item $item: last question" 180 "$(exactly "$final_question")" $IDNO &&
        ask sleep 1 box && check "item $item: no report after No" none "${R[0]}"
      check_true "item $item: plain file kept after No" cmp -s "$files/$name" "$work/$name.orig"
      check_true "item $item: temporary file removed after No" test ! -e "$files/round$item.TMP"
      check_idle "item $item after No"
    fi
    encrypt_file "encrypt item $item" $name "pw-$item" $item || continue
    check "item $item: encrypted file begins with the signature" "$signature" "$(head -c 8 "$files/$name")"
    check_true "item $item: no temporary file after encryption" test ! -e "$files/round$item.TMP"
    check_idle "item $item after encryption"
    if [ $item = 1 ]; then
      cp "$files/$name" "$work/$name.sealed"
      decrypt_file "item $item, wrong password" $name "not-the-password" $item "$(exactly "$wrong_password")"
      decrypt_file "item $item, right password, wrong item (3)" $name "pw-$item" 3 \
        "$(exactly "$wrong_password")"
      check_true "item $item: encrypted file unchanged after refusals" \
        cmp -s "$files/$name" "$work/$name.sealed"
      check_true "item $item: no temporary file after refusals" test ! -e "$files/round$item.TMP"
    fi
    decrypt_file "decrypt item $item" $name "pw-$item" $item "$(printf "$speed_en" decryption)"
    check_true "item $item: decrypted file equals the original" cmp -s "$files/$name" "$work/$name.orig"
    check_idle "item $item after decryption"
  done
  stop_app
}

# --- Greek, CJK and an emoji (outside the BMP) in the folder's and the file's
# names, through encryption and decryption in the window. Wine passes such Unix
# names on only under an installed UTF-8 locale, hence C.UTF-8.
test_unicode_names() {
  local folder='Ωμέγα-文件夹-🔐' name='κλειδί-秘密-🔒'
  local file="$folder/$name.dat"
  mkdir -p "$files/$folder"
  head -c 7000 /dev/urandom >"$files/$file"
  cp "$files/$file" "$work/unicode.orig"
  start_app C.UTF-8 || { stop_app; return; }
  fill_in "$file" pw-u 1 && ask text $IDC_FILENAME enabled $IDC_ENCRYPT &&
    check "non-ASCII names: the name as typed, Encrypt enabled" "$(win "$file")|1" "${R[0]}|${R[1]}"
  if encrypt_file "non-ASCII names: encrypt" "$file" pw-u 1; then
    check "non-ASCII names: encrypted file begins with the signature" "$signature" \
      "$(head -c 8 "$files/$file")"
    check_true "non-ASCII names: no temporary file after encryption" \
      test ! -e "$files/$folder/$name.TMP"
    decrypt_file "non-ASCII names: decrypt" "$file" pw-u 1 "$(printf "$speed_en" decryption)"
    check_true "non-ASCII names: decrypted file equals the original" \
      cmp -s "$files/$file" "$work/unicode.orig"
    check_true "non-ASCII names: no temporary file after decryption" \
      test ! -e "$files/$folder/$name.TMP"
  fi
  stop_app
}

# A path of more than 300 characters through the window, in place and back.
test_long_path() {
  local folder file
  folder=$(printf 'folder-with-a-long-name-%02d/' 1 2 3 4 5 6 7 8 9 10 11 12)
  file=${folder}long.dat
  mkdir -p "$files/$folder"
  head -c 7000 /dev/urandom >"$files/$file"
  cp "$files/$file" "$work/long.orig"
  check_true "long path: over 300 characters" test "${#file}" -gt 300
  start_app en_US.UTF-8 || { stop_app; return; }
  if encrypt_file "long path: encrypt" "$file" pw-l 1; then
    check "long path: encrypted in place" "$signature" "$(head -c 8 "$files/$file")"
    decrypt_file "long path: decrypt" "$file" pw-l 1 "$(printf "$speed_en" decryption)"
    check_true "long path: decrypted file equals the original" cmp -s "$files/$file" "$work/long.orig"
    check "long path: nothing beside it" "long.dat" "$(ls "$files/$folder")"
  fi
  stop_app
}

# --- The settings file beside the program.
selected_after_start() {  # what, expected index
  start_app en_US.UTF-8 && ask selected $IDC_ENCRYPTION && check "$1" "$2" "${R[0]}"
}
ini_value() { tr -d '\r' <"$ini" 2>/dev/null | sed -n 's/^Encryption=//p'; }
test_settings() {
  rm -f "$ini"
  selected_after_start "no settings file: item" 1
  ask select $IDC_ENCRYPTION 3
  stop_app
  check "exit code after closing" 0 "$app_exit"
  check "stored item" "[Main] 3" "$(tr -d '\r' <"$ini" 2>/dev/null | grep -x '\[Main\]') $(ini_value)"
  selected_after_start "restored item" 3
  # A killed program stores nothing.
  ask select $IDC_ENCRYPTION 2
  kill -9 "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=
  check "killed program stores nothing" 3 "$(ini_value)"
  local case value expected
  for case in "9:1" "-1:1" "abc:1" "0x4:4" "\$2:2"; do
    value=${case%:*} expected=${case##*:}
    printf '[Main]\r\nEncryption=%s\r\n' "$value" >"$ini"
    selected_after_start "stored value '$value': item" "$expected"
    stop_app
  done
}

# --- The setting where it cannot be kept beside the program (C:\Program Files
# for a standard user): it goes to the user's own folder and survives a
# restart; once the program's folder is writable again, the file there wins.
user_ini=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Sealwright/Sealwright.INI
user_ini_value() { tr -d '\r' <"$user_ini" 2>/dev/null | sed -n 's/^Encryption=//p'; }
# Makes the program's folder, and its settings file if there is one,
# unwritable for real. As root Wine writes read-only files anyway, so root sets
# the immutable attribute instead, which the kernel holds against root too.
# True only when writing there does fail.
lock_progdir() {
  local paths=("$progdir")
  [ -e "$ini" ] && paths+=("$ini")
  progdir_locked=1
  if [ "$(id -u)" = 0 ]; then
    chattr +i "${paths[@]}" 2>/dev/null || return 1
  else
    chmod a-w "${paths[@]}" || return 1
  fi
  ! (: >>"$ini") 2>/dev/null && ! touch "$progdir/probe" 2>/dev/null
}
test_settings_elsewhere() {
  rm -rf "${user_ini%/*}" "$ini"
  if lock_progdir; then
    selected_after_start "folder not writable: item" 1
    ask select $IDC_ENCRYPTION 2
    stop_app
    check "folder not writable: kept in the user's folder, nothing beside the program" "2 no" \
      "$(user_ini_value) $([ -e "$ini" ] && echo yes || echo no)"
    selected_after_start "folder not writable: item after a restart" 2
    stop_app
    # A file an administrator left beside the program gives the starting value
    # until the user has a file of his own.
    unlock_progdir
    printf '[Main]\r\nEncryption=3\r\n' >"$ini"
    rm -rf "${user_ini%/*}"
    lock_progdir
    selected_after_start "folder and file not writable, no file of the user's: item from beside" 3
    ask select $IDC_ENCRYPTION 4
    stop_app
    check "folder and file not writable: kept in the user's folder, the file beside unchanged" \
      "4 3" "$(user_ini_value) $(ini_value)"
    unlock_progdir
    selected_after_start "folder writable again: item from beside the program" 3
    ask select $IDC_ENCRYPTION 0
    stop_app
    check "folder writable again: kept beside the program, the user's file unchanged" "0 4" \
      "$(ini_value) $(user_ini_value)"
  else
    unlock_progdir
    echo "note: the program's folder cannot be made unwritable here; only the unwritable file is tested"
  fi
  # A file that cannot be written in a writable folder: a folder of that name.
  rm -rf "${user_ini%/*}" "$ini"
  mkdir "$ini"
  selected_after_start "settings file not writable: item" 1
  ask select $IDC_ENCRYPTION 0
  stop_app
  check "settings file not writable: kept in the user's folder" 0 "$(user_ini_value)"
  selected_after_start "settings file not writable: item after a restart" 0
  stop_app
  rmdir "$ini"
  rm -rf "${user_ini%/*}"
}

# --- The Explorer command, per user.
reg_values() {  # the REG_SZ data under the key, one a line
  LC_ALL=en_US.UTF-8 "$wine" reg query 'HKCU\Software\Classes\*\shell\SWRT' /s 2>/dev/null |
    iconv -f CP850 -t UTF-8 | tr -d '\r' | sed -n 's/^ *[^ ].*REG_SZ *//p' | paste -sd'|'
}
integration() {  # what, menu command, expected message
  ask menu-command "$2" && next_box "$1: message" 20 "$(exactly "Information|$3")" $IDOK
}
test_explorer_command() {
  local command="\"$app_win\" \"%1\""
  start_app en_US.UTF-8 && integration "add" $IDM_ADD_INTEGRATION \
    "Integration with Windows has been added/updated."
  check "add: caption and command" "&Sealwright...|$command" "$(reg_values)"
  stop_app
  start_app sv_SE.UTF-8 && integration "add in Swedish" $IDM_ADD_INTEGRATION \
    "Integreringen med Windows har lagts till/uppdaterats."
  check "add in Swedish: caption replaced" "&Förseglaren...|$command" "$(reg_values)"
  stop_app
  start_app en_US.UTF-8 && integration "remove" $IDM_REMOVE_INTEGRATION \
    "Integration with Windows has been removed."
  check "remove: keys gone" "" "$(reg_values)"
  integration "remove again" $IDM_REMOVE_INTEGRATION "Integration with Windows has been removed."
  stop_app
}

# --- A file named on the command line, as the Explorer command passes it.
test_command_line() {
  mkdir -p "$files/my files"
  head -c 300 /dev/urandom >"$files/my files/plain file.txt"
  { printf '%s' "$signature"; head -c 40 /dev/urandom; } >"$files/sealed.bin"
  local plain
  plain=$(win "my files/plain file.txt")
  start_app en_US.UTF-8 "$plain" &&
    ask text $IDC_FILENAME focus enabled $IDC_ENCRYPT default-button &&
    check "command-line file" "$plain|$IDC_PASSWORD|1|$IDC_ENCRYPT" "$(IFS='|'; echo "${R[*]}")"
  stop_app
  start_app sv_SE.UTF-8 /ENGLISH "$(win sealed.bin)" &&
    ask caption text $IDC_FILENAME focus enabled $IDC_DECRYPT default-button &&
    check "/ENGLISH and an encrypted file" "$en_caption|$(win sealed.bin)|$IDC_PASSWORD|1|$IDC_DECRYPT" \
      "$(IFS='|'; echo "${R[*]}")"
  stop_app
  start_app en_US.UTF-8 "$(win missing.txt)" "$(win folder)" "$plain" && ask text $IDC_FILENAME &&
    check "first existing file taken" "$plain" "${R[0]}"
  stop_app
  # A file dropped on the window is taken as Browse takes it.
  start_app en_US.UTF-8 && ask drop "$(win sealed.bin)" sleep 0.5 text $IDC_FILENAME focus \
    enabled $IDC_DECRYPT default-button &&
    check "dropped file" "$(win sealed.bin)|$IDC_PASSWORD|1|$IDC_DECRYPT" "$(IFS='|'; echo "${R[*]}")"
  stop_app
}

# --- Closing the window while a command runs: the command finishes, then the
# program ends.
ended() { ! kill -0 "$1" 2>/dev/null; }
test_close_during_command() {
  head -c 3000000 /dev/urandom >"$files/busy.dat"
  start_app en_US.UTF-8 && fill_in busy.dat "pw" 0 && ask click $IDC_ENCRYPT &&
    next_box "close during a command: question" 20 "$(exactly "Confirm|Continue?")" $IDYES &&
    drv close &&
    next_box "close during a command: it goes on" 180 "$(exactly "$final_question")" $IDYES &&
    next_box "close during a command: speed report" 180 "$(printf "$speed_en" encryption)" $IDOK ||
    return
  for _ in $(seq 100); do
    ended "$app_pid" && break
    sleep 0.1
  done
  check_true "close during a command: the program ended after it" ended "$app_pid"
  stop_app
  check "close during a command: exit code" 0 "$app_exit"
  check "close during a command: the file is encrypted" "$signature" "$(head -c 8 "$files/busy.dat")"
  check_true "close during a command: no temporary file" test ! -e "$files/busy.TMP"
}

# --- Files another program holds, and a window that keeps serving while the key
# is made. The holder opens a file with a chosen share mode (cli/FileHolder.cpp).
holder=$(dirname "$driver")/file_holder.exe
hold() {  # file under $files, share mode
  rm -f "$work/held.ready" "$work/held.release"
  "$wine" "$holder" "$(win "$1")" "$2" "Z:${work//\//\\}\\held.ready" \
    "Z:${work//\//\\}\\held.release" >/dev/null 2>&1 &
  holder_pid=$!
  for _ in $(seq 300); do [ -e "$work/held.ready" ] && return 0; sleep 0.1; done
  fail "the holder did not open $1"
  return 1
}
let_go() { touch "$work/held.release"; wait "$holder_pid" 2>/dev/null; }
test_files_in_use() {
  [ -x "$holder" ] || { fail "no file holder beside the driver"; return; }
  head -c 20000 /dev/urandom >"$files/held.dat"
  cp "$files/held.dat" "$work/held.orig"
  local in_use="Error|The file \"$(win held.dat)\" is in use by another program. Close that program and try again. Nothing was changed."
  start_app en_US.UTF-8 || return
  # Held without sharing: its first bytes cannot be read, and it is not taken for plain.
  hold held.dat none || return
  fill_in held.dat "pw" 1 && ask click $IDC_ENCRYPT &&
    next_box "held without sharing: in use" 20 "$(exactly "$in_use")" $IDOK &&
    ask text $IDC_STATUS text $IDC_PERCENT enabled $IDC_ENCRYPT &&
    check "held without sharing: no status or percentage left" "||1" "$(IFS='|'; echo "${R[*]}")"
  let_go
  check_true "held without sharing: unchanged" cmp -s "$files/held.dat" "$work/held.orig"
  check_true "held without sharing: no temporary file" test ! -e "$files/held.TMP"
  # Let go: the same file encrypts; the window serves its messages while the
  # key is made.
  fill_in held.dat "pw" 1 && ask click $IDC_ENCRYPT &&
    next_box "after the holder let go: question" 20 "$(exactly "Confirm|Continue?")" $IDYES \
      wait-text $IDC_STATUS "Creating key..." 20 responds 0.25 &&
    check "the window answers while the key is made" 1 "${R[0]}" &&
    next_box "after the holder let go: last question" 180 "$(exactly "$final_question")" $IDYES &&
    next_box "after the holder let go: speed report" 180 "$(printf "$speed_en" encryption)" $IDOK ||
    return
  check "encrypted once the holder let go" "$signature" "$(head -c 8 "$files/held.dat")"
  cp "$files/held.dat" "$work/held.sealed"
  # Held with read sharing, as a viewer holds it: decrypting in place would have
  # to replace it. No plain text may stay beside it, and a retry works later.
  hold held.dat read || return
  fill_in held.dat "pw" 1 && ask click $IDC_DECRYPT &&
    next_box "decrypt, held with read sharing: question" 20 "$(exactly "Confirm|Continue?")" $IDYES &&
    next_box "decrypt, held with read sharing: in use" 60 \
      "$(exactly "${in_use/Nothing was changed./The encrypted file is unchanged.}")" $IDOK &&
    check_idle "decrypt, held with read sharing"
  let_go
  check_true "decrypt, held: encrypted file unchanged" cmp -s "$files/held.dat" "$work/held.sealed"
  check_true "decrypt, held: no temporary file" test ! -e "$files/held.TMP"
  fill_in held.dat "pw" 1 && ask click $IDC_DECRYPT &&
    next_box "decrypt after the holder let go: question" 20 "$(exactly "Confirm|Continue?")" $IDYES &&
    next_box "decrypt after the holder let go: speed report" 180 "$(printf "$speed_en" decryption)" $IDOK
  check_true "decrypted once the holder let go" cmp -s "$files/held.dat" "$work/held.orig"
}

# --- The separator lines, read from a screenshot of the display.
hex_at() {  # png, x, y: RRGGBB
  convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6
}
hex_at_points() {  # png, then "x y" for each point: their RRGGBB on one line, in one reading
  local png=$1 format="" point
  shift
  for point in "$@"; do format+="%[hex:p{${point/ /,}}] "; done
  convert "$png" -format "$format" info: 2>/dev/null | sed -E 's/([0-9A-F]{6})[0-9A-F]* ?/\1 /g'
}
shift_colour() {  # RRGGBB, amount: each channel moved and limited to 0..255
  local rgb=$1 amount=$2 out="" c v
  for c in 0 2 4; do
    v=$((16#${rgb:$c:2} + amount))
    ((v < 0)) && v=0
    ((v > 255)) && v=255
    out+=$(printf '%02X' $v)
  done
  echo "$out"
}
# A length of the 96-DPI design at the DPI in $dpi, rounded as MulDiv rounds.
scaled() { echo $((($1 * dpi + 48) / 96)); }
screenshot() {  # tag, DPI (96), docs|no; checks the lines and keeps the picture
  local tag=$1 dpi=${2:-96} docs=${3:-docs} shot=$work/screenshot-$1.png
  fill_in "report.docx" "correct horse" 1 && ask sleep 0.5 client-origin window-rect || return
  local ox oy wx wy ww wh
  read -r ox oy <<<"${R[0]}"
  read -r wx wy ww wh <<<"${R[1]}"
  import -display "$DISPLAY" -window root "$shot" || { fail "$tag: no screenshot"; return; }
  local background dark light top y x expected left right points=() colours
  background=$(hex_at "$shot" $((ox + $(scaled 10))) $((oy + $(scaled 112))))
  dark=$(shift_colour "$background" -40)
  light=$(shift_colour "$background" 40)
  # The lines keep one pixel at any DPI: dark from left to right - 1, light below.
  left=$(scaled 24) right=$(scaled 240)
  for top in 112 168 224 264 328; do
    y=$(scaled $top)
    for x in $((left - 1)) $left $((right - 1)) $right; do points+=("$((ox + x)) $((oy + y))"); done
    for x in $left $((right - 1)); do points+=("$((ox + x)) $((oy + y + 1))"); done
  done
  read -r -a colours <<<"$(hex_at_points "$shot" "${points[@]}")"
  for top in 112 168 224 264 328; do
    y=$(scaled $top) expected="$background $dark $dark $background | $light $light"
    check "$tag: separator at y=$y (x=$((left - 1)),$left,$((right - 1)),$right | light line below)" \
      "$expected" "${colours[*]:0:4} | ${colours[*]:4:2}"
    colours=("${colours[@]:6}")
  done
  convert "$shot" -crop "${ww}x${wh}+${wx}+${wy}" +repage -strip "$work/window-$tag.png"
  if [ "${SW_SAVE_SCREENSHOTS:-0}" = 1 ] && [ "$docs" = docs ]; then
    cp "$work/window-$tag.png" "$root/docs/screenshot-$tag.png"
  fi
}
test_screenshots() {
  head -c 2000 /dev/urandom >"$files/report.docx"
  start_app en_US.UTF-8 && screenshot en
  stop_app
  start_app sv_SE.UTF-8 && screenshot sv
  stop_app
}

# --- High DPI: at each LogPixels of the prefix the window is its 96-DPI design
# scaled with MulDiv: client area, controls, fonts, the list's item height, the
# pictures and the separators; every label's text and every button's picture
# and text fit. The languages alternate, as their labels differ in width.
set_dpi() {
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
check_layout() {  # label; the DPI in $dpi
  local label=$1 id queries=() got expected design
  for id in "${!design_rects[@]}"; do queries+=(rect "$id"); done
  ask "${queries[@]}" || return
  local i=0
  for id in "${!design_rects[@]}"; do
    got=${R[$i]} i=$((i + 1))
    read -r -a design <<<"${design_rects[$id]}"
    expected="$(scaled "${design[0]}") $(scaled "${design[1]}") $(scaled "${design[2]}")"
    expected+=" $(scaled "${design[3]}")"
    if [[ " ${label_ids[*]} " == *" $id "* ]]; then
      # A label may grow to its text, never shrink.
      check "$label: position and height of label $id" "$(cut -d' ' -f1,2,4 <<<"$expected")" \
        "$(cut -d' ' -f1,2,4 <<<"$got")"
      check_true "$label: width of label $id ($got) at least the design's ($expected)" \
        test "$(cut -d' ' -f3 <<<"$got")" -ge "$(cut -d' ' -f3 <<<"$expected")"
    else
      check "$label: rectangle of control $id" "$expected" "$got"
    fi
  done
  ask font $IDC_FILENAME_LABEL font $IDC_ENCRYPT font $IDC_FILENAME send $IDC_ENCRYPTION 0x154 0 0 || return
  check "$label: fonts and the list's item height" \
    "Verdana|-$(scaled 11)|400|0 Verdana|-$(scaled 11)|400|0 Fixedsys|$(scaled 12) $(scaled 15)" \
    "${R[0]} ${R[1]} $(awk -F'|' '{h = $2 < 0 ? -$2 : $2; print $1 "|" h}' <<<"${R[2]}") ${R[3]}"
  local w h tw th pw ph iw ih ids=("${label_ids[@]}" $IDC_BROWSE $IDC_ENCRYPT $IDC_DECRYPT)
  queries=()
  for id in "${ids[@]}"; do queries+=(rect "$id" extent "$id"); done
  ask "${queries[@]}" || return
  local sizes=("${R[@]}")
  for id in "${ids[@]}"; do
    read -r _ _ w h <<<"${sizes[0]}"
    read -r tw th pw ph iw ih <<<"${sizes[1]}"
    sizes=("${sizes[@]:2}")
    if [[ " ${label_ids[*]} " == *" $id "* ]]; then
      check_true "$label: text of label $id ($tw x $th) fits it ($w x $h)" \
        test "$tw" -le "$w" -a "$th" -le "$h"
    else
      check "$label: picture size of button $id" "$(scaled 16) $(scaled 16)" "$pw $ph"
      check_true "$label: picture and text of button $id ($iw x $ih) fit it ($w x $h)" \
        test "$iw" -gt 0 -a "$iw" -le "$w" -a "$ih" -le "$h"
    fi
  done
}
test_high_dpi() {
  head -c 2000 /dev/urandom >"$files/report.docx"
  local dpi language dpi_language
  for dpi_language in 96:en_US 120:sv_SE 144:en_US 192:sv_SE; do
    dpi=${dpi_language%:*} language=${dpi_language#*:}
    set_dpi "$dpi"
    start_app "$language.UTF-8" || { stop_app; continue; }
    check_layout "$dpi DPI, $language"
    if [ "$dpi" = 144 ]; then
      screenshot 144dpi "$dpi"
    else
      screenshot "dpi-$dpi" "$dpi" no
    fi
    stop_app
  done
  set_dpi 96
  # A move to a monitor of another DPI, there and back: the layout follows and
  # the window stays where the system put it.
  start_app en_US.UTF-8 && ask window-rect || { stop_app; return; }
  local before=${R[0]}
  for dpi in 144 96; do
    ask dpi-changed $dpi window-rect || break
    check "WM_DPICHANGED to $dpi: top left corner kept" "$(cut -d' ' -f1,2 <<<"$before")" \
      "$(cut -d' ' -f1,2 <<<"${R[0]}")"
    check_layout "WM_DPICHANGED to $dpi"
    screenshot "dpi-changed-$dpi" "$dpi" no
  done
  stop_app
}

groups=(test_languages test_window_table test_button_rule test_validation test_weak_cipher_warning
  test_round_trips test_unicode_names test_long_path test_settings test_settings_elsewhere test_explorer_command
  test_command_line test_close_during_command test_files_in_use test_screenshots test_high_dpi)
[ -n "${SW_GUI_TESTS:-}" ] && read -ra groups <<<"$SW_GUI_TESTS"
for group in "${groups[@]}"; do
  echo "--- $group"
  before=$failed
  "$group"
  stop_app
  [ $failed = "$before" ] || echo "    ($((failed - before)) failed in $group)"
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
