/*
 * Finds the loaded module that holds an address; its load base is the handle.
 */
#include "platform/win32/SysInit.h"

#include <dlfcn.h>

HMODULE ModuleFromAddress(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}
