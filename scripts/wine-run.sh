#!/bin/sh
# Runs a Windows program of the mingw i686 toolchain under Wine: the emulator that ctest and
# gtest_discover_tests put before each test executable.
#
# The prefix is the caller's WINEPREFIX (scripts/wine-env.sh makes a fresh one), else one
# of our own in the user's cache, never the user's ~/.wine. The shared C++ run time is
# found on WINEPATH, so a binary runs before anything copies those DLLs beside it.
set -e
scripts=$(cd "$(dirname "$0")" && pwd -P)
if [ -z "${WINEPATH:-}" ]; then
  WINEPATH=$("$scripts/mingw-runtime-path.sh")
  export WINEPATH
fi
export WINEDEBUG="${WINEDEBUG:--all}"
# No prompt to install Mono or Gecko when Wine sets up a prefix: nothing here needs them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/tracepin/wine-i686"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # Made once, quietly: Wine's own first-run notices on standard error would fail the
    # scenarios, which expect nothing there. The lock serialises parallel tests.
    mkdir -p "$(dirname "$WINEPREFIX")"
    # shellcheck disable=SC2016 # the inner shell expands WINEPREFIX
    flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || { WINEARCH=win32 wineboot -i && wineserver -w; }' \
      >/dev/null 2>&1
  fi
fi
# A server started by this program's run would outlive it together with Wine's services,
# all holding the program's output open, and ctest waits for that to close: start them
# apart first. The server ends by itself a little after the last program.
if wineserver -p10 2>/dev/null; then
  wine cmd /c exit </dev/null >/dev/null 2>&1
fi
exec wine "$@"
