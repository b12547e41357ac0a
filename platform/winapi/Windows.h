// The Win32 calls and types the platform and the plug-in use. On Windows they are the real
// API; elsewhere they are the stand-in's (declared in posix/Win32.h, made in
// platform/win32/posix/), with the same meaning. The platform's lowest layer: it includes
// nothing of the platform's but the stand-in's declarations.
#pragma once

#include <cstddef>
#include <string>

#ifdef _WIN32
#include <windows.h>
// Names the platform gives its own classes, members and constants.
#undef RegisterClass
#undef ANSI_CHARSET
#undef DEFAULT_CHARSET
#undef SYMBOL_CHARSET
#undef OEM_CHARSET
#undef S_OK
#undef E_NOINTERFACE
// Whether the calls are the stand-in's rather than the system's, for what only one can do.
inline constexpr bool Win32StandIn = false;
#else
#include "platform/winapi/posix/Win32.h"
inline constexpr bool Win32StandIn = true;
#endif

// UTF-16 text handed to a W function: String's char16_t units are the WCHAR units the
// function reads (WCHAR is wchar_t on Windows).
inline LPCWSTR WideText(const char16_t* Text) {
  return reinterpret_cast<LPCWSTR>(Text);
}

// UTF-16 text that a W function gave, Length units of it or up to its terminating null,
// copied into a String.
inline std::u16string FromWide(const WCHAR* Text, size_t Length) {
  return std::u16string(Text, Text + Length);
}
inline std::u16string FromWide(const WCHAR* Text) {
  return FromWide(Text, std::char_traits<WCHAR>::length(Text));
}
