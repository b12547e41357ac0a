#!/usr/bin/env bash
# A long run of the plug-in inside one idehost built with AddressSanitizer and
# UndefinedBehaviorSanitizer: 10,000 clicks, 1,000 openings of the options dialog (accepted
# and cancelled by turns) and 100 restarts of the plug-in. Fails on any sanitizer report,
# error, leftover, or on heap growth beyond noise between the first thousandth (hundredth,
# tenth) iteration of a phase and its last. Usage: tools/soak.sh [BUILD_DIR]; without one,
# the asan preset is built and used.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ge 1 ]; then
  build=$1
else
  bash tools/setup.sh
  bash tools/build.sh asan >/dev/null
  build=build-asan
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each phase: its name, its count, the lines of one iteration, and the bytes an iteration
# may add. The IDE's breakpoints and messages and the host's records are let go of after each
# iteration, so what stays is what the plug-in kept. A restart leaves the IDE one more menu
# image, a 16 x 16 picture in the popup's image list (about 1.1 KB), which its allowance covers;
# the splash screen has closed by then, so it takes no entry, and anything of the plug-in's own
# that a restart keeps is named as a leftover.
phases=(
  "clicks|10000|click Trace&pin|8"
  "options|1000|options;ok;options;cancel|8"
  "restarts|100|restart-plugins;wait 1000|1536"
)

script=$work/soak.script
{
  echo "open examples/Greeter/GreeterMain.pas"
  echo "wait 1000"
  echo "cursor 34 4"
  for phase in "${phases[@]}"; do
    IFS='|' read -r name count lines _ <<<"$phase"
    [ "$name" = options ] && count=$((count / 2))  # two openings an iteration
    for ((i = 1; i <= count; i++)); do
      tr ';' '\n' <<<"$lines"
      printf 'delete-breakpoints\nclear-messages\nclear-records\n'
      if [ $i -eq $((count / 10)) ] || [ $i -eq "$count" ]; then echo memory; fi
    done
  done
  echo "shutdown"
} >"$script"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$build"/bin/idehost --expert "$build"/bin/TracepinXE102.so --registry "$work/soak.reg" \
  --project examples/Greeter/Greeter.dproj "$script" >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 0 ] || [ -s "$work/err" ] || grep -E '^(error|leftover) ' "$work/out"; then
  echo "soak: the run failed (exit status $status)"
  tail -n 40 "$work/err"
  exit 1
fi

mapfile -t readings < <(sed -n 's/^memory \([0-9]*\) bytes in use$/\1/p' "$work/out")
result=0
for p in "${!phases[@]}"; do
  IFS='|' read -r name count _ allowance <<<"${phases[$p]}"
  first=${readings[$((2 * p))]}
  last=${readings[$((2 * p + 1))]}
  iterations=$((count - count / 10))
  limit=$((first + iterations * allowance + 65536))
  echo "soak $name: $first bytes in use after $((count / 10)), $last after $count (limit $limit)"
  [ "$last" -le "$limit" ] || { echo "soak $name: the heap grew beyond noise"; result=1; }
done
exit $result
