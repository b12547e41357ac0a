// Libraries through the dynamic loader.
#include "platformhost/Libraries.h"

#include <dlfcn.h>

void* LoadLibraryFile(const std::string& Path, std::string& Reason) {
  // dlopen searches the library path for a name without a slash.
  const std::string file = Path.find('/') == std::string::npos ? "./" + Path : Path;
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    Reason = reason ? reason : "unknown error";
  }
  return library;
}

void* GetLibraryProc(void* Library, const char* Name) {
  return dlsym(Library, Name);
}

void FreeLibraryFile(void* Library) {
  dlclose(Library);
}
