#!/usr/bin/env bash
# Builds everything and serves the IDE as a web page: idehost --serve with the plug-in on a
# copy of the example project (build/serve/Greeter, made anew at each start, so that saving in
# the page never changes the repository's example), GreeterMain.pas open. Open the address it
# prints; PORT (default: any free one) and further idehost options follow.
#   tools/serve.sh [PORT] [idehost options]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh default >/dev/null
mkdir -p build/serve
rm -rf build/serve/Greeter
cp -r examples/Greeter build/serve/Greeter
printf 'open Greeter/GreeterMain.pas\n' >build/serve/start.script
port=0
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then port=$1; shift; fi
cd build/serve
exec ../bin/idehost --expert ../bin/TracepinXE102.so --registry registry.reg \
  --project Greeter/Greeter.dproj "$@" --serve "$port" start.script
