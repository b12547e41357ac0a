#!/usr/bin/env bash
# Runs idehost with the plug-in under Valgrind's memcheck for the demo and every scenario
# script, as the scenario tests run them (their #args, their parts sharing one hive), and
# fails on any memory error or definite leak. Usage: tools/memcheck.sh [BUILD_DIR]; without
# one, the default preset is built and used.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ge 1 ]; then
  build=$1
else
  bash tools/setup.sh
  bash tools/build.sh default >/dev/null
  build=build
fi
idehost=$build/bin/idehost
plugin=$build/bin/TracepinXE102.so
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Its own exit status, so a memcheck finding is told apart from a scenario that exits 1.
readonly valgrind_status=100

# The value of "#NAME: ..." among a script's first two lines.
header() { head -n 2 "$2" | sed -n "s/^#$1: //p"; }

# Runs the parts of one scenario in order; the scripts are given as paths below the tree.
run_scenario() {
  local name=$1; shift
  local registry=$work/$name.reg failed=0
  for script in "$@"; do
    local log=$work/$(basename "$script").valgrind expected status=0 args=()
    expected=$(header exit "$script"); expected=${expected:-0}
    # The #args line split into words with their quotes, as the scenario runner does, and
    # never run as shell code.
    mapfile -d '' args < <(header args "$script" | xargs -r printf '%s\0')
    valgrind --quiet --error-exitcode=$valgrind_status --leak-check=full --errors-for-leak-kinds=definite \
      --suppressions=tools/memcheck.supp \
      --show-leak-kinds=definite --log-file="$log" \
      "$idehost" --expert "$plugin" --registry "$registry" "${args[@]}" "$script" \
      >"$work/out" 2>&1 || status=$?
    if [ "$status" -eq "$valgrind_status" ] || [ -s "$log" ]; then
      echo "memcheck $script: FAILED"; cat "$log"; failed=1
    elif [ "$status" -ne "$expected" ]; then
      echo "memcheck $script: exit status $status, expected $expected"; tail -n 20 "$work/out"; failed=1
    fi
  done
  [ "$failed" -eq 0 ] && echo "memcheck $name: clean"
  return "$failed"
}

status=0
run_scenario demo examples/demo.script || status=1
for name in $(ls tests/scenarios/*.script | xargs -n1 basename | sed 's/\..*//' | sort -u); do
  # shellcheck disable=SC2046 # sorted globs of plain file names
  run_scenario "$name" $(ls tests/scenarios/"$name".script tests/scenarios/"$name".*.script 2>/dev/null | sort) || status=1
done
exit $status
