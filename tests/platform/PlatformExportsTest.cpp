// The library every plug-in links exports what a plug-in may call, and none of what only the
// process hosting the plug-ins uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/ExportedSymbols.h"

namespace {

bool Names(const std::string& symbol, const std::string& name) {
  return symbol.find(name) != std::string::npos;
}

TEST(PlatformExports, NoneOfTheHostingSide) {
  const std::vector<std::string> exported = ExportedSymbols(TRACEPIN_PLATFORM_PATH);
  // The library's own functions are there, so a reader that found nothing cannot pass.
  ASSERT_TRUE(std::any_of(exported.begin(), exported.end(),
                          [](const std::string& symbol) { return Names(symbol, "ModuleFilePath"); }));
  const char* hosting[] = {
      "SetCurrentUserHive", "CurrentUserHive",  "PublishCurrentUserHive", "RefreshCurrentUserHive",
      "SetRegistryFailure", "OpenRegistryKeyCount", "LiveInterfacedObject", "LiveBitmapCount",
      "LiveTimerCount",     "HeapBytesInUse",   "ReplaceWholeFile",       "ReadWholeFile",
      "UserConfigFolder",   "LoadLibraryFile",  "GetLibraryProc",         "FreeLibraryFile",
      "SetSystemCodePage",  "ReadElfSection",   "ByteSource",             "idehost",
  };
  for (const std::string& symbol : exported)
    for (const char* name : hosting) EXPECT_FALSE(Names(symbol, name)) << symbol << " names " << name;
}

}  // namespace
