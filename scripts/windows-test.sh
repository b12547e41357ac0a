#!/bin/bash
# Builds the 32-bit Windows binaries (the "mingw" preset) and runs the whole test suite on
# them under Wine, in a fresh Wine prefix of its own that is removed afterwards: the unit
# tests, the scenario scripts and the run under the Japanese ANSI code page. Installs the
# toolchain and Wine when missing; the libraries the build links are built once and cached
# in build-mingw/deps.
#
#   scripts/windows-test.sh [CTEST ARGUMENT]...
set -euo pipefail
cd "$(dirname "$0")/.."

# step LABEL COMMAND...: runs COMMAND and says how long it took, on standard error.
step() {
  local label=$1 started=$SECONDS
  shift
  "$@"
  echo "windows: $label took $((SECONDS - started)) s" >&2
}

step "the toolchain and Wine" scripts/windows-toolchain.sh
step "the dependencies" scripts/windows-deps.sh build-mingw >/dev/null
# The build runs a program of its own too (the bitmaps' painter), so Wine is up from here.
source scripts/wine-env.sh
step "a fresh Wine prefix" wine_env_open
trap wine_env_close EXIT
step "configuring" cmake --preset mingw >/dev/null
step "building" cmake --build --preset mingw
# Wine on a loaded machine now and then ends a test program with a crash after it has
# finished and reported; a failing test runs once more before it counts (ctest's log keeps
# both runs): a fault that repeats still fails the run.
step "the tests under Wine" ctest --preset mingw -j "$(nproc)" --repeat until-pass:2 "$@"
