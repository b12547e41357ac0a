// The system ANSI code page of the process.
#pragma once

#include "platform/winapi/Windows.h"

// Sets the code page that GetACP gives, which only the stand-in can change: on Windows only
// the code page in force is accepted. EConvertError when the code page cannot be converted
// here, or set; the old one stays.
void SetSystemCodePage(UINT CodePage);
