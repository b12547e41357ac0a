#!/usr/bin/env bash
# Runs the idehost scenarios (every one, or those named) as ctest does and writes each
# transcript that differs from its .expected as that file, after showing the difference.
# A scenario whose run fails otherwise (its exit status, standard error) is not written.
# Nothing is written when nothing changed.
#   tools/update-scenarios.sh [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target idehost TracepinXE102 >/dev/null

pattern='.*'
if [ $# -gt 0 ]; then
  for name in "$@"; do
    ctest --preset default -N -R "^scenario\.$name\$" | grep -q '^Total Tests: 1$' ||
      { echo "update-scenarios: no scenario $name" >&2; exit 2; }
  done
  pattern=$(IFS='|'; echo "$*")
fi

work=build/tests/scenarios
mkdir -p "$work"
rm -f "$work"/*.recorded
status=0
log=$(TRACEPIN_UPDATE_SCENARIOS=1 ctest --preset default -j "$(nproc)" -R "^scenario\.($pattern)\$" 2>&1) ||
  status=$?

for recorded in "$work"/*.recorded; do
  [ -e "$recorded" ] || continue
  expected=tests/scenarios/$(basename "$recorded" .recorded).expected
  old=$expected
  [ -e "$old" ] || old=/dev/null
  diff -u --label "$expected" --label "$expected" "$old" "$recorded" || true
  cp "$recorded" "$expected"
  echo "wrote $expected"
done
if [ $status -ne 0 ]; then
  printf '%s\n' "$log" >&2
  echo "update-scenarios: the scenarios that failed as they ran were not written" >&2
fi
exit $status
