// idehost's command line: the plug-ins, files and title of a run, and its script.
#pragma once

#include <string>
#include <variant>

#include "host/process/IDE.h"

namespace idehost {

inline constexpr const char* Usage =
    "usage: idehost [--expert LIB]... [--registry FILE] [--project FILE] [--config NAME]\n"
    "               [--title TEXT] [SCRIPT|-]\n";

struct TCommandLine {
  THostSettings Settings;
  std::string Script = "-";
  bool Help = false;
};

// Gives the parsed command line, or a reason when it cannot be understood.
std::variant<TCommandLine, std::string> ParseCommandLine(int argc, char** argv);

}  // namespace idehost
