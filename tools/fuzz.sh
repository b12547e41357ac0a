#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60), starting from its seed
# corpus in fuzz/corpus/NAME. Fails on any finding; the input that found it is kept in
# build-fuzz/findings/NAME/ to become a regression test. New inputs go to build-fuzz/corpus/,
# never into the repository's seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash tools/setup.sh
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
# Quiet when it builds; the compiler's words when it does not.
cmake --build build-fuzz >build-fuzz/build.log || { cat build-fuzz/build.log; exit 1; }

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A target that stops at a finding skips its clean-up: its temporary files stay in the build.
export TMPDIR=$PWD/build-fuzz/tmp
mkdir -p "$TMPDIR"
status=0
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  work=build-fuzz/corpus/$name
  findings=build-fuzz/findings/$name
  log=build-fuzz/$name.log
  mkdir -p "$work" "$findings"
  if build-fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$work" "$seeds" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $name: no finding in ${seconds} s (${runs:-?} inputs)"
  else
    echo "fuzz $name: FINDING (input kept in $findings/)"
    grep -v '^#' "$log" | tail -n 40
    status=1
  fi
done
exit $status
