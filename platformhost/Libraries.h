// Plug-in libraries loaded by file name, as the IDE loads them.
#pragma once

#include <string>

// Loads the library at Path (UTF-8) as the IDE loads a plug-in; the caller unloads it with
// FreeLibraryFile. A bare name is a file in the working folder, never one the system's
// library search finds under that name. Null when it cannot be loaded, with the loader's
// reason in Reason.
void* LoadLibraryFile(const std::string& Path, std::string& Reason);
// The exported function of that name of a library from LoadLibraryFile; null when it has none.
void* GetLibraryProc(void* Library, const char* Name);
void FreeLibraryFile(void* Library);
