// The file behind a module handle of the stand-in: the dynamic loader's map of the process.
#include "platform/win32/ModuleFile.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/rtl/System.h"

namespace {

std::optional<std::string> AbsolutePath(const char* path) {
  if (!path || !*path) return std::nullopt;
  char resolved[PATH_MAX];
  if (::realpath(path, resolved)) return std::string(resolved);
  return std::string(path);
}

std::optional<std::string> ExecutablePath() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::nullopt;
  return std::string(path, static_cast<size_t>(length));
}

}  // namespace

std::optional<std::string> ModuleFilePath(HMODULE Module) {
  if (!Module) return ExecutablePath();
  Dl_info info{};
  link_map* map = nullptr;
  if (!::dladdr1(Module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return std::nullopt;
  // A handle is the base of a module, not any address inside one.
  if (info.dli_fbase != static_cast<void*>(Module)) return std::nullopt;
  // The executable's own entry has no name.
  if (!map || !map->l_name || !*map->l_name) return ExecutablePath();
  return AbsolutePath(map->l_name);
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  const std::optional<std::string> path = ModuleFilePath(hModule);
  if (!path || !lpFilename || nSize == 0) return 0;
  const String name = Utf8ToString(*path);
  // Too small a buffer gets the name cut to nSize - 1 characters and its NUL, and the
  // result is nSize.
  if (name.size() >= nSize) {
    std::copy_n(name.data(), nSize - 1, lpFilename);
    lpFilename[nSize - 1] = 0;
    return nSize;
  }
  std::copy(name.begin(), name.end(), lpFilename);
  lpFilename[name.size()] = 0;
  return static_cast<DWORD>(name.size());
}
