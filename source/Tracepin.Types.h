// The six checks and behaviours the user can switch, and the set of them in one byte.
#pragma once

#include <cstdint>

#include "platform/rtl/System.h"

enum class TTRPNCheck : uint8_t {
  trpncCodeSiteLogging,
  trpncDebuggingDCUs,
  trpncLibraryPath,
  trpncLogResult,
  trpncBreak,
  trpncEditBreakpoint
};
using enum TTRPNCheck;

using TTRPNChecks = TSet<TTRPNCheck>;

inline constexpr TTRPNChecks DefaultChecks{trpncCodeSiteLogging, trpncDebuggingDCUs, trpncLibraryPath,
                                           trpncLogResult, trpncBreak};
inline constexpr int CheckCount = static_cast<int>(trpncEditBreakpoint) + 1;
