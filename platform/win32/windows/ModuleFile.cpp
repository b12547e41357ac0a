// Modules through the Windows loader.
#include "platform/win32/ModuleFile.h"

#include <algorithm>

#include "platform/rtl/System.h"

std::optional<std::string> ModuleFilePath(HMODULE Module) {
  // Long paths do not fit MAX_PATH: grow until the name is not cut, up to the longest
  // path Windows has (32767 units).
  for (DWORD room = MAX_PATH;; room = std::min<DWORD>(room * 2, 32768)) {
    std::wstring name(room, L'\0');
    const DWORD length = GetModuleFileNameW(Module, name.data(), room);
    if (length == 0) return std::nullopt;
    if (length < room) return StringToUtf8(FromWide(name.data(), length));
    if (room == 32768) return std::nullopt;
  }
}
