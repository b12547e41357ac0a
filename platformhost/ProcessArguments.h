// The process's command line as the host reads it.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name, in UTF-8 on every system. Windows gives main its
// arguments in the ANSI code page, which loses every character the code page lacks, so there
// they come from the system's UTF-16 command line instead.
std::vector<std::string> ProcessArguments(int argc, char** argv);
