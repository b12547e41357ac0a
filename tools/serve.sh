#!/usr/bin/env bash
# Builds everything and serves the IDE as a web page: idehost --serve with the plug-in on the
# example project, GreeterMain.pas open. Open the address it prints; PORT (default: any free
# one) and further idehost options follow.
#   tools/serve.sh [PORT] [idehost options]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh default >/dev/null
mkdir -p build/serve
printf 'open examples/Greeter/GreeterMain.pas\n' >build/serve/start.script
port=0
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then port=$1; shift; fi
exec build/bin/idehost --expert build/bin/TracepinXE102.so --registry build/serve/registry.reg \
  --project examples/Greeter/Greeter.dproj "$@" --serve "$port" build/serve/start.script
