// The module handle of the binary that includes this header (the platform's HInstance):
// each library finds its own resources through it.
#pragma once

#include "platform/winapi/Windows.h"

// The module that contains the given address.
HMODULE ModuleFromAddress(const void* Address);

namespace sysinit_detail {
// One anchor per translation unit (internal linkage), so the address always lies inside
// the binary being built, never in a library that shares the header.
[[maybe_unused]] static const char ModuleAnchor = 0;
}  // namespace sysinit_detail

static inline HINSTANCE HInstance() {
  return ModuleFromAddress(&sysinit_detail::ModuleAnchor);
}
