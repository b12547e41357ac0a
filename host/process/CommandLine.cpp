#include "host/process/CommandLine.h"

namespace idehost {

std::variant<TCommandLine, std::string> ParseCommandLine(int argc, char** argv) {
  TCommandLine result;
  bool haveScript = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      result.Help = true;
    } else if (arg == "--expert" || arg == "--registry" || arg == "--project" || arg == "--config" ||
               arg == "--title") {
      if (i + 1 >= argc) return arg + " needs a value";
      const std::string given = argv[++i];
      if (arg == "--expert")
        result.Settings.Experts.push_back(given);
      else if (arg == "--registry")
        result.Settings.RegistryFile = given;
      else if (arg == "--project")
        result.Settings.ProjectFile = given;
      else if (arg == "--config")
        result.Settings.Config = given;
      else if (FirstInvalidUtf8(given) != std::string::npos)
        return arg + " is not valid UTF-8";
      else
        result.Settings.Title = Utf8ToString(given);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + arg;
    } else if (haveScript) {
      return "only one script may be given";
    } else {
      result.Script = arg;
      haveScript = true;
    }
  }
  return result;
}

}  // namespace idehost
