#include "platform/win32/SysInit.h"

HMODULE ModuleFromAddress(const void* Address) {
  HMODULE module = nullptr;
  // The address names the module; no reference is taken, as a module cannot unload itself
  // while its code runs.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(Address), &module))
    return nullptr;
  return module;
}
