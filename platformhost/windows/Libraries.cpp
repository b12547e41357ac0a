// Libraries through the Windows loader.
#include "platformhost/Libraries.h"

#include <filesystem>

#include "platform/rtl/System.h"
#include "platform/winapi/Windows.h"
#include "platformhost/windows/SystemError.h"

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
