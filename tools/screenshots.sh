#!/usr/bin/env bash
# Refreshes the README's pictures of the page from the browser tests: runs them (they save
# the screenshots into the build folder) and copies the pictures into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh default >/dev/null
ctest --preset default -R '^browser\.page$'
cp build/screenshots/main-window-popup.png build/screenshots/options-dialog.png \
  build/screenshots/about-box.png build/screenshots/warning-box.png build/screenshots/breakpoint-dialog.png docs/
