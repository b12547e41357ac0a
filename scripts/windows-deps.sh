#!/bin/bash
# Builds the libraries the 32-bit Windows build links (PCRE2 with its 16-bit library,
# pugixml, GoogleTest) from Debian's own sources with the mingw i686 toolchain, once:
# each is cached under BUILD_DIR/deps and rebuilt only when this script or the toolchain
# file changes. Prints the install prefix, for CMAKE_PREFIX_PATH; nothing else on success.
#
#   scripts/windows-deps.sh [BUILD_DIR]      (default: build-mingw in the repository)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd -P)
build_dir=$(realpath -m "${1:-$repo/build-mingw}")
deps=$build_dir/deps
prefix=$deps/prefix
toolchain=$repo/cmake/toolchain-mingw-i686.cmake
# A change to how the libraries are built invalidates every cached one.
recipe=$(cat "$toolchain" "$0" | sha256sum | cut -d' ' -f1)

fail() {
  echo "windows-deps: $1" >&2
  [ -z "${2:-}" ] || tail -n 40 "$2" >&2
  exit 1
}

is_built() { [ "$(cat "$deps/stamps/$1" 2>/dev/null)" = "$recipe" ]; }
mark_built() { echo "$recipe" >"$deps/stamps/$1"; }

# Unpacks Debian's source package NAME (patches applied) into a fresh folder and prints it.
# Tries the versions the source indexes list, newest first: a mirror may list an update
# whose files it does not serve.
debian_source() {
  local name=$1 log=$deps/logs/$1.source.log version
  local versions
  versions=$(apt-cache showsrc --only-source "$name" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u -r -V)
  [ -n "$versions" ] || fail "no source package $name in the apt source indexes"
  : >"$log"
  for version in $versions; do
    rm -rf "$deps/src/$name"
    mkdir -p "$deps/src/$name"
    if (cd "$deps/src/$name" && apt-get source -q --only-source "$name=$version") >>"$log" 2>&1; then
      local unpacked=("$deps/src/$name"/"$name"-*/)
      [ -d "${unpacked[0]}" ] || fail "apt-get source $name=$version unpacked nothing" "$log"
      echo "${unpacked[0]%/}"
      return
    fi
  done
  fail "apt-get source $name failed for every version listed (${versions//$'\n'/ })" "$log"
}

# Configures, builds and installs the CMake project in SOURCE_DIR into the prefix.
cmake_install() {
  local name=$1 source_dir=$2
  shift 2
  local log=$deps/logs/$name.build.log work=$deps/build/$name
  rm -rf "$work"
  {
    cmake -S "$source_dir" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
      cmake --build "$work" && cmake --install "$work"
  } >"$log" 2>&1 || fail "building $name failed (log: $log)" "$log"
}

build_pcre2() {
  is_built pcre2 && return
  local source_dir
  source_dir=$(debian_source pcre2)
  cmake_install pcre2 "$source_dir" -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_16=ON \
    -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF
  # PCRE2's CMake build leaves the static flag out of its .pc file; without it pcre2.h
  # declares every function as imported from a DLL.
  sed -i '/^Cflags:/ s/$/ -DPCRE2_STATIC/' "$prefix/lib/pkgconfig/libpcre2-16.pc"
  mark_built pcre2
}

build_pugixml() {
  is_built pugixml && return
  local source_dir
  source_dir=$(debian_source pugixml)
  cmake_install pugixml "$source_dir" -DPUGIXML_BUILD_TESTS=OFF
  mark_built pugixml
}

# Debian ships GoogleTest as source for exactly this: building it with one's own compiler.
build_googletest() {
  is_built googletest && return
  [ -f /usr/src/googletest/CMakeLists.txt ] || fail "/usr/src/googletest is missing (package googletest)"
  cmake_install googletest /usr/src/googletest
  mark_built googletest
}

main() {
  "$repo/scripts/windows-toolchain.sh"
  # A new recipe starts from an empty prefix, so nothing of an older build lingers in it.
  if [ "$(cat "$deps/recipe" 2>/dev/null)" != "$recipe" ]; then
    rm -rf "$prefix" "$deps/stamps" "$deps/build"
  fi
  mkdir -p "$deps/stamps" "$deps/logs"
  echo "$recipe" >"$deps/recipe"
  build_pcre2
  build_pugixml
  build_googletest
  echo "$prefix"
}

main "$@"
