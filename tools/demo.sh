#!/usr/bin/env bash
# Builds everything and runs the demo: idehost loads the plug-in and drives it on the
# example project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh default >/dev/null
rm -f build/demo-registry.reg  # every demo starts as a first start of the IDE
exec build/bin/idehost --expert build/bin/TracepinXE102.so --registry build/demo-registry.reg \
  --project examples/Greeter/Greeter.dproj examples/demo.script
