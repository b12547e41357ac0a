// idehost: a simulated IDE that loads plug-ins through their entry point and drives them
// from a script, printing what the IDE would show.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <variant>

#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"

namespace {

constexpr const char* Usage =
    "usage: idehost [--expert LIB]... [--registry FILE] [--project FILE] [--config NAME]\n"
    "               [--title TEXT] [SCRIPT|-]\n";

struct TCommandLine {
  idehost::THostSettings Settings;
  std::string Script = "-";
  bool Help = false;
};

// Gives the parsed command line, or a reason when it cannot be understood.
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

int Run(const TCommandLine& commandLine, idehost::TScriptRunner& runner, idehost::TIDEHost& ide) {
  // A script that cannot be read is told before any plug-in is loaded; a folder opens on some
  // systems and fails only at its first read.
  const bool fromStandardInput = commandLine.Script == "-";
  std::ifstream script;
  if (!fromStandardInput) {
    script.open(commandLine.Script);
    if (!script || (script.peek(), script.bad())) {
      std::cerr << "idehost: " << commandLine.Script << ": cannot open the script\n";
      return 2;
    }
  }
  std::istream& input = fromStandardInput ? std::cin : script;
  ide.Start();
  const bool interactive = fromStandardInput && isatty(STDIN_FILENO);
  bool understood = runner.Run(input, commandLine.Script, interactive ? "idehost> " : "");
  if (input.bad()) {
    std::cerr << "idehost: " << commandLine.Script << ": the script could not be read to its end\n";
    understood = false;
  }
  ide.Shutdown();
  return understood && !ide.Failed() ? 0 : 1;
}

// A transcript that could not be written (a full disk) fails the run, whatever it held.
int Finish(int status) {
  std::cout.flush();
  if (std::cout) return status;
  std::cerr << "idehost: the transcript could not be written\n";
  return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = ParseCommandLine(argc, argv);
  if (auto* reason = std::get_if<std::string>(&parsed)) {
    std::cerr << "idehost: " << *reason << '\n' << Usage;
    return 2;
  }
  const TCommandLine& commandLine = std::get<TCommandLine>(parsed);

  idehost::TIDEHost ide(std::cout, commandLine.Settings);
  idehost::TScriptRunner runner(std::cout);
  ide.DefineCommands(runner);
  runner.Define("help", "help", [&runner](const idehost::TScriptLine&) { std::cout << runner.Help(); });
  runner.Define("quit", "quit", [](const idehost::TScriptLine&) {});
  if (commandLine.Help) {
    std::cout << Usage << "\nscript commands, one a line ('#' starts a comment):\n" << runner.Help();
    return Finish(0);
  }
  return Finish(Run(commandLine, runner, ide));
}
