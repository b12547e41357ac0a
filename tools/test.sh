#!/usr/bin/env bash
# Builds everything and runs the whole test suite (unit tests and idehost scenarios).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash tools/setup.sh
bash tools/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)"
