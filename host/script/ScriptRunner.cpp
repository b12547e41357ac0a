#include "host/script/ScriptRunner.h"

#include <fstream>

#include "host/files/Utf8Path.h"
#include "platform/vcl/Forms.h"

namespace idehost {

TScriptRunner::TScriptRunner(std::ostream& Out, TRunStatus& Status) : out_(Out), status_(Status) {
  Define(TCommand("help").Remark("lists the commands"), [this](const TArguments&) { out_ << Help(); });
  Define(TCommand("quit").Remark("ends the script, as its end does: the IDE shuts down").PageMay(),
         [this](const TArguments&) { quitted_ = true; });
}

void TScriptRunner::Define(TCommand Command, TCommandHandler Handler) {
  std::string name = Command.Name();
  commands_.insert_or_assign(std::move(name), TDefined{std::move(Command), std::move(Handler)});
}

const TCommand* TScriptRunner::Find(const std::string& Name) const {
  const auto found = commands_.find(Name);
  return found == commands_.end() ? nullptr : &found->second.Command;
}

std::vector<const TCommand*> TScriptRunner::Commands() const {
  std::vector<const TCommand*> commands;
  for (const auto& [name, defined] : commands_) commands.push_back(&defined.Command);
  return commands;
}

void TScriptRunner::Run(std::istream& Input, const std::string& SourceName, const std::string& Prompt) {
  TScriptReader reader(Input);
  while (!quitted_) {
    if (!Prompt.empty()) out_ << Prompt << std::flush;
    std::optional<TScriptLine> line = reader.Next();
    if (!line) break;
    Execute(*line, SourceName);
  }
}

void TScriptRunner::Execute(const TScriptLine& Line, const std::string& SourceName) {
  out_ << "> " << Line.Text << '\n';
  auto complain = [&](const std::string& reason) {
    out_ << SourceName << ':' << Line.Number << ": " << EscapeControls(reason) << '\n';
    out_.flush();
    status_.Fail();
  };
  auto command = commands_.find(Line.Command);
  if (command == commands_.end()) return complain("unknown command '" + Line.Command + "' (try 'help')");
  if (!Line.Fault.empty()) return complain(Line.Fault);
  try {
    const TDefined& defined = command->second;
    defined.Handler(defined.Command.Parse(Line.Arguments));
  } catch (const EScriptUsage&) {
    return complain("usage: " + command->second.Command.Usage());
  } catch (const EScriptError& error) {
    return complain(StringToUtf8(error.Message()));
  } catch (const Exception&) {
    Application->HandleException(nullptr);
  } catch (const std::exception& error) {
    // Not the IDE's error but the host's own, as a file system's: the line is not carried out.
    return complain(error.what());
  } catch (...) {
    // What escapes a command is an error the IDE would show in its error box.
    Application->HandleException(nullptr);
  }
  out_.flush();
}

std::string TScriptRunner::Help() const {
  std::string text;
  for (const auto& [name, defined] : commands_) text += "  " + defined.Command.HelpLine() + '\n';
  return text;
}

void WriteFileArgument(const std::string& Path, const std::string& Contents) {
  if (Path.empty()) throw EScriptUsage();
  std::ofstream file(Utf8Path(Path), std::ios::binary);
  if (!(file << Contents) || !file.flush()) throw EScriptError(Utf8ToString("cannot write " + Path));
}

}  // namespace idehost
