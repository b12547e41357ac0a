#!/bin/sh
# Prints the folders of the mingw i686 toolchain's shared C++ run time as a WINEPATH
# (Windows paths on the Z: drive, separated by ';').
set -e
cxx=${TRACEPIN_MINGW_CXX:-i686-w64-mingw32-g++-posix}
dirs=""
for dll in libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll; do
  file=$($cxx -print-file-name=$dll)
  [ -f "$file" ] || { echo "$cxx does not ship $dll" >&2; exit 1; }
  dir=$(cd "$(dirname "$file")" && pwd -P)
  case ";$dirs;" in *";Z:$dir;"*) ;; *) dirs="${dirs:+$dirs;}Z:$dir" ;; esac
done
echo "$dirs"
