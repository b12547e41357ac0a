#!/bin/bash
# Installs what the 32-bit Windows build needs on this Debian machine: the mingw-w64 i686
# compilers, Wine for 32-bit programs, GoogleTest's sources, and source entries for
# `apt-get source` copied from the machine's own Debian entries. Idempotent; quiet unless
# it fails. Needs root when anything is missing.
set -euo pipefail
shopt -s nullglob

readonly PACKAGES=(g++-mingw-w64-i686-posix wine wine32:i386 googletest dpkg-dev)
readonly DEB_SRC_FILE=/etc/apt/sources.list.d/tracepin-deb-src

log=$(mktemp)
trap 'rm -f "$log"' EXIT

run() {
  if ! "$@" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "windows-toolchain: failed: $*" >&2
    exit 1
  fi
}

missing_packages() {
  local package
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed || echo "$package"
  done
}

have_deb_src() {
  grep -Eqs '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources
}

# The release's own Debian entries (suites named after this release's code name) again as
# deb-src entries, in the format each was written in: no archive name of our own.
write_deb_src_entries() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  local lists=(/etc/apt/sources.list.d/*.list) one_line deb822
  [ ! -f /etc/apt/sources.list ] || lists+=(/etc/apt/sources.list)
  # /dev/null keeps awk off standard input when there is no such file.
  one_line=$(awk -v codename="$codename" '
      $1 == "deb" {
        suite = $3
        if ($2 ~ /^\[/) for (i = 2; i <= NF; i++) if ($i ~ /\]$/) { suite = $(i + 2); break }
        if (index(suite, codename) == 1) { sub(/^deb/, "deb-src"); print }
      }' /dev/null "${lists[@]}")
  deb822=$(awk -v codename="$codename" '
      function flush() {
        if (is_deb && of_release && !disabled) printf "%s%s", (printed++ ? "\n" : ""), stanza
        stanza = ""; is_deb = 0; of_release = 0; disabled = 0
      }
      FNR == 1 { flush() }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") is_deb = 1; stanza = stanza "Types: deb-src\n"; next }
      /^Enabled:/ { if (tolower($2) == "no") disabled = 1 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if (index($i, codename) == 1) of_release = 1 }
      { stanza = stanza $0 "\n" }
      END { flush() }' /dev/null /etc/apt/sources.list.d/*.sources)
  if [ -z "$one_line$deb822" ]; then
    echo "windows-toolchain: no Debian entry for $codename in /etc/apt to copy as deb-src" >&2
    exit 1
  fi
  [ -z "$one_line" ] || echo "$one_line" >"$DEB_SRC_FILE.list"
  [ -z "$deb822" ] || echo "$deb822" >"$DEB_SRC_FILE.sources"
}

main() {
  local update=0
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    run dpkg --add-architecture i386
    update=1
  fi
  if ! have_deb_src; then
    write_deb_src_entries
    update=1
  fi
  local missing
  missing=$(missing_packages)
  if [ -n "$missing" ] && [ "$update" = 0 ]; then update=1; fi
  if [ "$update" = 1 ]; then run apt-get update -q; fi
  if [ -n "$missing" ]; then
    # shellcheck disable=SC2086
    run env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
  fi
}

main "$@"
