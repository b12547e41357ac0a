#include "platform/win32/SysInit.h"

#include <dlfcn.h>

HMODULE ModuleFromAddress(const void* Address) {
  Dl_info info{};
  if (!dladdr(Address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}
