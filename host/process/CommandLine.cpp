#include "host/process/CommandLine.h"

#include "host/files/Utf8Path.h"

namespace idehost {

TCommandLine ParseCommandLine(const std::vector<std::string>& Arguments) {
  TCommandLine result;
  bool haveScript = false;
  for (size_t i = 0; i < Arguments.size(); ++i) {
    const std::string& arg = Arguments[i];
    if (arg == "--help" || arg == "-h") {
      result.Help = true;
    } else if (arg == "--serve") {
      result.Serve.emplace();
      const std::string next = i + 1 < Arguments.size() ? Arguments[i + 1] : "";
      if (!next.empty() && next.size() <= 5 && next.find_first_not_of("0123456789") == std::string::npos) {
        result.Serve->Port = std::stoi(next);
        ++i;
        if (result.Serve->Port > 65535) throw EMalformedInput(u"--serve: PORT must be from 0 to 65535");
      }
    } else if (arg == "--max-unit-size") {
      const std::string mib = i + 1 < Arguments.size() ? Arguments[++i] : "";
      if (mib.empty() || mib.size() > 7 || mib.find_first_not_of("0123456789") != std::string::npos || std::stoul(mib) == 0)
        throw EMalformedInput(u"--max-unit-size: MIB must be a whole number of MiB from 1 to 9999999");
      result.Settings.MaxUnitBytes = uint64_t{std::stoul(mib)} << 20;
    } else if (arg == "--expert" || arg == "--registry" || arg == "--project" || arg == "--config" ||
               arg == "--platform" || arg == "--title") {
      if (i + 1 >= Arguments.size()) throw EMalformedInput(Utf8ToString(arg + " needs a value"));
      const std::string& given = Arguments[++i];
      if (arg == "--expert")
        result.Settings.Experts.push_back(given);
      else if (arg == "--registry")
        result.Settings.RegistryFile = Utf8Path(given);
      else if (arg == "--project")
        result.Settings.ProjectFile = given;
      else if (arg == "--config")
        result.Settings.Config = given;
      else if (arg == "--platform")
        result.Settings.Platform = given;
      else if (FirstInvalidUtf8(given) != std::string::npos)
        throw EMalformedInput(Utf8ToString(arg + " is not valid UTF-8"));
      else
        result.Settings.Title = Utf8ToString(given);
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw EMalformedInput(Utf8ToString("unknown option " + arg));
    } else if (haveScript) {
      throw EMalformedInput(u"only one script may be given");
    } else {
      result.Script = arg;
      haveScript = true;
    }
  }
  if (result.Serve && haveScript) result.Serve->Script = result.Script;
  return result;
}

}  // namespace idehost
