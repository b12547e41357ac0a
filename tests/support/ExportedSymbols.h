// The names a library exports, read from its file as the system's loader finds them.
#pragma once

#include <string>
#include <vector>

// A Windows DLL's export directory, or the defined symbols of an ELF library's dynamic
// symbol table; a failure of the running test for a file that is neither.
std::vector<std::string> ExportedSymbols(const std::string& Path);
