// idehost: a simulated IDE that loads plug-ins through their entry point and drives them
// from a script, printing what the IDE would show.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "host/files/Utf8Path.h"
#include "host/process/CommandLine.h"
#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"
#include "host/serve/PageServer.h"
#include "platformhost/ProcessArguments.h"

namespace {

using idehost::TCommandLine;
using idehost::Usage;

void Run(const TCommandLine& commandLine, idehost::TScriptRunner& runner, idehost::TIDEHost& ide) {
  // A script that cannot be read is told before any plug-in is loaded; a folder opens on some
  // systems and fails only at its first read.
  const bool fromStandardInput = commandLine.Script == "-";
  std::ifstream script;
  if (!fromStandardInput) {
    script.open(idehost::Utf8Path(commandLine.Script));
    if (!script || (script.peek(), script.bad())) {
      std::cerr << "idehost: " << commandLine.Script << ": cannot open the script\n";
      ide.Status().CannotStart();
      return;
    }
  }
  std::istream& input = fromStandardInput ? std::cin : script;
  ide.Start();
  const bool interactive = fromStandardInput && isatty(STDIN_FILENO);
  runner.Run(input, commandLine.Script, interactive ? "idehost> " : "");
  if (input.bad()) {
    std::cerr << "idehost: " << commandLine.Script << ": the script could not be read to its end\n";
    ide.Status().Fail();
  }
  ide.Shutdown();
}

// A transcript that could not be written (a full disk) fails the run, whatever it held.
int Finish(idehost::TRunStatus& status) {
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "idehost: the transcript could not be written\n";
    status.Fail();
  }
  return status.ExitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  // A command's lines reach a terminal when the command has ended, as they reach a pipe: a line
  // that tells a change was accepted is never seen before the change is on disk.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  TCommandLine commandLine;
  try {
    commandLine = idehost::ParseCommandLine(ProcessArguments(argc, argv));
  } catch (const idehost::EMalformedInput& error) {
    std::cerr << "idehost: " << StringToUtf8(error.Message()) << '\n' << Usage;
    return idehost::ExitCannotStart;
  }
  if (commandLine.Serve && !commandLine.Help) {
    idehost::TRunStatus status = idehost::Serve(
        *commandLine.Serve,
        [&commandLine](std::ostream& out, idehost::TScriptRunner& runner, idehost::TRunStatus& runStatus) {
          auto ide = std::make_unique<idehost::TIDEHost>(out, commandLine.Settings, runStatus);
          ide->DefineCommands(runner);
          ide->Start();
          return ide;
        });
    return Finish(status);
  }

  idehost::TRunStatus status;
  idehost::TIDEHost ide(std::cout, commandLine.Settings, status);
  idehost::TScriptRunner runner(std::cout, status);
  ide.DefineCommands(runner);
  if (commandLine.Help) {
    std::cout << Usage
              << "\nscript commands, one a line ('#' starts a comment; an argument with blanks is quoted):\n"
              << runner.Help() << "the page of --serve sends:";
    for (const idehost::TCommand* command : runner.Commands())
      if (command->PageMaySend()) std::cout << ' ' << command->Name();
    std::cout << '\n';
    return Finish(status);
  }
  Run(commandLine, runner, ide);
  return Finish(status);
}
