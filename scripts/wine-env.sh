#!/bin/bash
# A fresh 32-bit Wine prefix for running the Windows build, with what ctest needs exported:
#
#   scripts/wine-env.sh COMMAND [ARG]...   runs COMMAND there (e.g. ctest), then removes it
#   source scripts/wine-env.sh             sets it up in this shell; wine_env_close ends it
#
# A test that needs the Japanese ANSI code page (932) sets LC_ALL=ja_JP.UTF-8 for its own
# process: Wine takes the code page from the locale at each start, and ignores the ACP
# value in the prefix's registry.

wine_env_open() {
  local scripts
  scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tracepin-wine.XXXXXX") || return
  export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
  # No prompt to install Mono or Gecko: nothing here needs them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  WINEPATH=$("$scripts/mingw-runtime-path.sh") || return
  export WINEPATH
  # One server for the whole run: without it every test process starts its own, which
  # costs more than the test. It ends by itself a minute after the last program.
  wineserver -p60 || return
  # Wine's own services start here too, away from any test's output: a service started by
  # a test holds that test's pipes open, and ctest waits for them to close.
  local log=$WINEPREFIX/wineboot.log
  if ! wineboot -i </dev/null >"$log" 2>&1; then
    cat "$log" >&2
    echo "wine-env: could not set up a Wine prefix in $WINEPREFIX" >&2
    return 1
  fi
  rm -f "$log"
}

wine_env_close() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  unset WINEPREFIX
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG]...  (or source it)" >&2
    exit 2
  fi
  wine_env_open
  trap wine_env_close EXIT
  "$@"
fi
