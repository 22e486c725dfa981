#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix, creating the
# prefix on first use. Exit codes come through (their low 8 bits).
#   SW_WINE_BITS=32   the 32-bit loader, for the i686 programs (default 64);
#                     cmake/wine32-run.sh sets it
#   SW_WINEPREFIX     the prefix (default build/wineprefix, build/wineprefix32)
# Both loaders run in a 64-bit prefix: a 32-bit program there sees what it sees
# on 64-bit Windows (WOW64: SysWOW64, the 32-bit registry view).
set -u
here=$(cd "$(dirname "$0")" && pwd)
case "${SW_WINE_BITS:-64}" in
  32) loader=/usr/lib/wine/wine prefix=$here/../build/wineprefix32 ;;
  *) loader=/usr/lib/wine/wine64 prefix=$here/../build/wineprefix ;;
esac
export WINEPREFIX="${SW_WINEPREFIX:-$prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winedbg.exe=d"
"$here/../scripts/wine-prefix" >/dev/null || exit 1
exec "$loader" "$@"
