#!/usr/bin/env bash
# Runs a Windows program under wine64 in the project's own prefix, creating the
# prefix on first use. Exit codes come through (their low 8 bits).
set -u
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="${SW_WINEPREFIX:-$here/../build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winedbg.exe=d"
"$here/../scripts/wine-prefix" >/dev/null || exit 1
exec /usr/lib/wine/wine64 "$@"
