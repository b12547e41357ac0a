// The command line from the system's UTF-16 form, split into arguments by the system.
#include "platformhost/ProcessArguments.h"

#include "platform/rtl/System.h"
#include "platform/winapi/Windows.h"
// After windows.h, which it needs.
#include <shellapi.h>

std::vector<std::string> ProcessArguments(int, char**) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int i = 1; arguments && i < count; ++i) result.push_back(StringToUtf8(FromWide(arguments[i])));
  LocalFree(arguments);
  return result;
}
