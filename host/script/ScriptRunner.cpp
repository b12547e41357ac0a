#include "host/script/ScriptRunner.h"

#include <charconv>
#include <fstream>

#include "host/files/Utf8Path.h"
#include "platform/vcl/Forms.h"

namespace idehost {

void TScriptRunner::Define(const std::string& Name, const std::string& Usage, TCommandHandler Handler) {
  commands_[Name] = TCommand{Usage, std::move(Handler)};
}

bool TScriptRunner::Run(std::istream& Input, const std::string& SourceName, const std::string& Prompt) {
  TScriptReader reader(Input);
  bool understood = true;
  for (;;) {
    if (!Prompt.empty()) out_ << Prompt << std::flush;
    std::optional<TScriptLine> line = reader.Next();
    if (!line) break;
    understood = Execute(*line, SourceName) && understood;
    if (line->Command == "quit") break;
  }
  return understood;
}

bool TScriptRunner::Execute(const TScriptLine& Line, const std::string& SourceName) {
  out_ << "> " << Line.Text << '\n';
  auto complain = [&](const std::string& reason) {
    out_ << SourceName << ':' << Line.Number << ": " << EscapeControls(reason) << '\n';
    out_.flush();
    return false;
  };
  auto command = commands_.find(Line.Command);
  if (command == commands_.end()) return complain("unknown command '" + Line.Command + "' (try 'help')");
  if (!Line.Fault.empty()) return complain(Line.Fault);
  try {
    command->second.Handler(Line);
  } catch (const EScriptUsage&) {
    const std::string& usage = command->second.Usage;
    return complain("usage: " + usage.substr(0, usage.find(" (")));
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
  return true;
}

std::string TScriptRunner::Help() const {
  std::string text;
  for (const auto& [name, command] : commands_) text += "  " + command.Usage + '\n';
  return text;
}

void ExpectWords(const TScriptLine& Line, size_t Count) {
  if (Line.Words().size() != Count) throw EScriptUsage();
}

int64_t IntegerArgument(const std::string& Word, const std::string& What, int64_t Min, int64_t Max) {
  int64_t value = 0;
  const char* end = Word.data() + Word.size();
  auto [ptr, error] = std::from_chars(Word.data(), end, value);
  const bool digits = ptr == end && (error == std::errc() || error == std::errc::result_out_of_range);
  if (!digits) throw EScriptError(Utf8ToString(What + " must be a whole number, not '" + Word + "'"));
  if (error != std::errc() || value < Min || value > Max)
    throw EScriptError(
        Utf8ToString(What + " must be from " + std::to_string(Min) + " to " + std::to_string(Max)));
  return value;
}

std::string RestArgument(const std::string& Written, TEmptyArgument Empty) {
  std::string text = ArgumentText(Written);
  if (Written.empty() || (text.empty() && Empty == TEmptyArgument::eaRefused)) throw EScriptUsage();
  return text;
}

String TextArgument(const std::string& Written, TEmptyArgument Empty) {
  if (Written.empty()) throw EScriptUsage();
  if (const std::optional<std::string> quoted = UnquoteArgument(Written)) {
    if (quoted->empty() && Empty == TEmptyArgument::eaRefused) throw EScriptUsage();
    return Utf8ToString(*quoted);
  }
  const std::optional<std::string> text = UnescapeText(Written);
  if (!text) throw EScriptError(u"TEXT may only hold the escapes \\\\, \\\", \\n, \\r, \\t and \\xHH");
  return Utf8ToString(*text);
}

void WriteFileArgument(const std::string& Path, const std::string& Contents) {
  if (Path.empty()) throw EScriptUsage();
  std::ofstream file(Utf8Path(Path), std::ios::binary);
  if (!(file << Contents) || !file.flush()) throw EScriptError(Utf8ToString("cannot write " + Path));
}

}  // namespace idehost
