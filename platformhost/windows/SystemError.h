// The system's text for an error code, for the Windows side's own messages.
#pragma once

#include <string>

#include "platform/winapi/Windows.h"

// UTF-8, without the line end the system puts after it.
std::string SystemErrorText(DWORD Error);
