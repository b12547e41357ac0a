// idehost's command line: the plug-ins, files and title of a run, and its script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/files/Reporting.h"
#include "host/process/IDE.h"
#include "host/serve/PageServer.h"

namespace idehost {

inline constexpr const char* Usage =
    "usage: idehost [--expert LIB]... [--registry FILE] [--project FILE] [--config NAME]\n"
    "               [--platform NAME] [--title TEXT] [--max-unit-size MIB] [SCRIPT|-]\n"
    "       idehost --serve [PORT] [same options] [SCRIPT]\n"
    "               serves the IDE as a web page on 127.0.0.1 (PORT 0 or none: any free one),\n"
    "               after running SCRIPT; prints the address on standard error\n";

struct TCommandLine {
  THostSettings Settings;
  std::string Script = "-";
  bool Help = false;
  std::optional<TServeSettings> Serve;  // set by --serve
};

// Gives the parsed command line, from the arguments after the program's name (UTF-8);
// EMalformedInput saying why when it cannot be understood.
TCommandLine ParseCommandLine(const std::vector<std::string>& Arguments);

}  // namespace idehost
