#!/usr/bin/env bash
# Runs a 32-bit Windows program under Wine's 32-bit loader (cmake/wine-run.sh).
SW_WINE_BITS=32 exec "$(dirname "$0")/wine-run.sh" "$@"
