// The file behind a module handle.
#pragma once

#include <optional>
#include <string>

#include "platform/winapi/Windows.h"

// The full path (UTF-8) of the loaded module whose handle this is; null stands for the
// executable. Empty when the handle is no loaded module.
std::optional<std::string> ModuleFilePath(HMODULE Module);
