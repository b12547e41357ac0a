// Modules and libraries through the Windows loader.
#include "platform/win32/ModuleFile.h"

#include <algorithm>
#include <filesystem>

#include "platform/rtl/System.h"
#include "platform/win32/windows/SystemError.h"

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

void* LoadLibraryFile(const std::string& Path, std::string& Reason) {
  // LoadLibraryW searches the system's folders for a path that is not a full one.
  const String path = Utf8ToString(Path);
  const std::filesystem::path given(WideText(path.c_str()));
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(given, error);
  const HMODULE library = LoadLibraryW(error ? given.c_str() : full.c_str());
  if (!library) Reason = SystemErrorText(GetLastError());
  return library;
}

void* GetLibraryProc(void* Library, const char* Name) {
  // Through a plain function pointer type, so no cast between function types is needed.
  return reinterpret_cast<void*>(
      reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(Library), Name)));
}

void FreeLibraryFile(void* Library) {
  FreeLibrary(static_cast<HMODULE>(Library));
}
