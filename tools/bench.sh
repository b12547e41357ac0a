#!/usr/bin/env bash
# Builds the "default" preset and runs the click benchmarks: five runs of every size up to
# 64 MiB, then a table of medians against the targets; then page_bench, a click through the
# page of idehost --serve beside the same click from a script; then frame_bench, the page in
# chromium from a click, a right-click and Tracepin to the frame that shows each.
#   tools/bench.sh [--smoke] [tracepin_bench flags]
# --smoke runs the small sizes with few iterations, for CI: it fails when a benchmark does
# not give the click's result, never on a time. TRACEPIN_BUILD_DIR builds elsewhere than
# the preset's folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build_dir=${TRACEPIN_BUILD_DIR:-build}
cmake --preset default -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target tracepin_bench page_bench
"$build_dir/bin/tracepin_bench" "$@"
page_args=()
for arg in "$@"; do [ "$arg" = --smoke ] && page_args+=(--smoke); done
"$build_dir/bin/page_bench" "${page_args[@]}"
exec /usr/bin/python3 bench/page/frame_bench.py --idehost "$build_dir/bin/idehost" \
  --plugin "$build_dir/bin/TracepinXE102.so" --source . "${page_args[@]}"
