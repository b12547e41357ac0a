# Cross toolchain for 32-bit Windows: Debian's mingw-w64 i686 compilers, run under Wine.
#
#   cmake -S . -B build-mingw -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
#     -DCMAKE_PREFIX_PATH="$(scripts/windows-deps.sh build-mingw)"
#
# The C++ run time (libgcc_s_dw2-1.dll, libstdc++-6.dll, libwinpthread-1.dll) stays shared:
# with a static copy in each module an exception raised in one DLL cannot unwind through
# another (i686 uses DWARF unwinding, and each static unwinder knows only its own module's
# frames), so the process ends in std::terminate. The platform raises exceptions that the
# plug-in passes on and the host catches, so all three binaries must share one run time.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TRACEPIN_MINGW_TRIPLET i686-w64-mingw32)
# The posix thread model gives std::thread and std::mutex; the win32 one does not in GCC 12.
set(CMAKE_C_COMPILER ${TRACEPIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRACEPIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TRACEPIN_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TRACEPIN_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TRACEPIN_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and the prefixes of the dependencies
# built for Windows (CMAKE_PREFIX_PATH); programs such as llvm-rc come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TRACEPIN_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the Windows builds only, never the build machine's .pc files.
set(tracepin_pkgconfig_dirs)
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND tracepin_pkgconfig_dirs ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" tracepin_pkgconfig_dirs "${tracepin_pkgconfig_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${tracepin_pkgconfig_dirs}")
set(ENV{PKG_CONFIG_PATH} "")

# ctest and gtest_discover_tests run the test executables through Wine; the wrapper finds
# the shared C++ run time and keeps Wine quiet.
get_filename_component(tracepin_scripts_dir ${CMAKE_CURRENT_LIST_DIR}/../scripts ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${tracepin_scripts_dir}/wine-run.sh)

# The run-time DLLs a Windows binary of this toolchain loads, for copying beside the binaries.
set(TRACEPIN_MINGW_RUNTIME_DLLS)
foreach(dll IN ITEMS libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE dll_path
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not ship ${dll}")
  endif()
  file(REAL_PATH ${dll_path} dll_path)
  list(APPEND TRACEPIN_MINGW_RUNTIME_DLLS ${dll_path})
endforeach()
