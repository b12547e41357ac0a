#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Tracepin. Idempotent: only
# missing packages are installed, so the commands that build call it first at little cost.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libpcre2-dev libpugixml-dev
          llvm clang libclang-rt-dev libbenchmark-dev valgrind
          libcpp-httplib-dev nlohmann-json3-dev chromium chromium-driver python3-selenium)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
