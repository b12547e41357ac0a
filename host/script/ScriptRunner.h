// Runs idehost scripts: echoes each command, reads its arguments by its declaration,
// dispatches it to its handler, and reports lines it cannot understand without stopping,
// each failing the run.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/script/Command.h"
#include "host/script/RunStatus.h"
#include "host/script/ScriptReader.h"

namespace idehost {

using TCommandHandler = std::function<void(const TArguments& Arguments)>;

class TScriptRunner {
 public:
  // With the runner's own commands: help, and quit, which ends the run. A line not
  // understood is told to Status.
  TScriptRunner(std::ostream& Out, TRunStatus& Status);

  void Define(TCommand Command, TCommandHandler Handler);
  const TCommand* Find(const std::string& Name) const;
  std::vector<const TCommand*> Commands() const;  // by name, as help lists them

  // Runs every command of Input up to a quit; Prompt, when not empty, is shown before each
  // line is read.
  void Run(std::istream& Input, const std::string& SourceName, const std::string& Prompt = {});

  // Carries out one line, as Run does for each.
  void Execute(const TScriptLine& Line, const std::string& SourceName);
  // Whether a quit has run: what runs the lines stops, and the IDE shuts down.
  bool Quitted() const { return quitted_; }

  std::string Help() const;  // the commands with their usage, one a line

 private:
  struct TDefined {
    TCommand Command;
    TCommandHandler Handler;
  };
  std::ostream& out_;
  TRunStatus& status_;
  std::map<std::string, TDefined> commands_;  // by name, as help lists them
  bool quitted_ = false;
};

// Writes Contents to the file a command names; EScriptError naming it when it cannot,
// EScriptUsage when the name is empty.
void WriteFileArgument(const std::string& Path, const std::string& Contents);

}  // namespace idehost
