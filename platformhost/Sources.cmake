# The hosting side of the platform, built into ideplatformhost: what both systems share, then each
# system's half, of which a build takes its own.
tracepin_sources(TRACEPIN_PLATFORMHOST_SOURCES
  CurrentUserHive.cpp
  HostedPlatform.cpp
  LiveObjects.cpp
  ProcessBindings.cpp
)
tracepin_sources(TRACEPIN_PLATFORMHOST_POSIX_SOURCES
  posix/CurrentUserHive.cpp
  posix/HeapUsage.cpp
  posix/Libraries.cpp
  posix/LiveBitmaps.cpp
  posix/ProcessArguments.cpp
  posix/SystemCodePage.cpp
  posix/WholeFiles.cpp
)
tracepin_sources(TRACEPIN_PLATFORMHOST_WINDOWS_SOURCES
  windows/CurrentUserHive.cpp
  windows/HeapUsage.cpp
  windows/Libraries.cpp
  windows/LiveBitmaps.cpp
  windows/ProcessArguments.cpp
  windows/SystemCodePage.cpp
  windows/SystemError.cpp
  windows/WholeFiles.cpp
)
