// Runs idehost scripts: echoes each command, dispatches it to its handler, and reports
// lines it cannot understand without stopping.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>

#include "host/script/ScriptReader.h"
#include "platform/rtl/System.h"

namespace idehost {

// A line the host cannot carry out as written: printed as "FILE:LINE: reason".
DECLARE_EXCEPTION(EScriptError, Exception)
// A line that does not follow its command's usage: printed as "FILE:LINE: usage: USAGE",
// the usage without its remark in brackets.
class EScriptUsage : public EScriptError {
 public:
  EScriptUsage() : EScriptError(String()) {}
  String ClassName() const override { return u"EScriptUsage"; }
};

using TCommandHandler = std::function<void(const TScriptLine& Line)>;

class TScriptRunner {
 public:
  explicit TScriptRunner(std::ostream& Out) : out_(Out) {}

  void Define(const std::string& Name, const std::string& Usage, TCommandHandler Handler);

  // Runs every command of Input; Prompt, when not empty, is shown before each line is read.
  // Gives true when every line was understood.
  bool Run(std::istream& Input, const std::string& SourceName, const std::string& Prompt = {});

  // Carries out one line, as Run does for each; false when it was not understood.
  bool Execute(const TScriptLine& Line, const std::string& SourceName);

  std::string Help() const;  // the commands with their usage, one a line

 private:
  struct TCommand {
    std::string Usage;
    TCommandHandler Handler;
  };
  std::ostream& out_;
  std::map<std::string, TCommand> commands_;  // by name, as help lists them
};

// Checks a command's argument count; EScriptUsage when it is wrong.
void ExpectWords(const TScriptLine& Line, size_t Count);
// Reads a decimal integer argument from Min to Max; EScriptError naming it, and its range when
// it is a whole number out of it.
int64_t IntegerArgument(const std::string& Word, const std::string& What, int64_t Min, int64_t Max);
// Whether an argument written as "" is one a command takes: an empty value may be legitimate
// (a template cleared), an empty path or caption never is.
enum class TEmptyArgument { eaRefused, eaAllowed };
// The text of an argument that takes the rest of the line, as ArgumentText reads it;
// EScriptUsage when none is written, or it is "" and Empty refuses that.
std::string RestArgument(const std::string& Written, TEmptyArgument Empty = TEmptyArgument::eaRefused);
// Reads a TEXT argument: one quoted argument, or unquoted text with the script's escapes;
// EScriptError when unquoted text holds another backslash sequence, EScriptUsage as
// RestArgument raises it.
String TextArgument(const std::string& Written, TEmptyArgument Empty = TEmptyArgument::eaRefused);
// Writes Contents to the file a command names; EScriptError naming it when it cannot,
// EScriptUsage when the name is empty.
void WriteFileArgument(const std::string& Path, const std::string& Contents);

}  // namespace idehost
