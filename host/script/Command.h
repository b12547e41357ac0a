// A script command's declaration, the one place its grammar lives: its name, its parameters
// with their kinds and ranges, its help line and whether the page may send it. The runner
// reads a line's arguments by it, `help` lists it, and the page builds its lines by it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

namespace idehost {

// A line the host cannot carry out as written: printed as "FILE:LINE: reason".
DECLARE_EXCEPTION(EScriptError, Exception)
// A line that does not follow its command's usage: printed as "FILE:LINE: usage: USAGE".
class EScriptUsage : public EScriptError {
 public:
  EScriptUsage() : EScriptError(String()) {}
  String ClassName() const override { return u"EScriptUsage"; }
};

// Whether an argument written as "" is one a command takes: an empty value may be legitimate
// (a template cleared), an empty path or caption never is.
enum class TEmptyArgument { eaRefused, eaAllowed };

enum class TParameterKind {
  pkInteger,  // a decimal whole number within its range
  pkOnOff,    // on or off (true or false from the page)
  pkChoice,   // one of a few words
  pkWord,     // one word, quoted when it holds blanks
  pkRest,     // the words up to the parameters after it, as written: a path, a caption
  pkText,     // as pkRest, read with the script's escapes also unquoted
};

struct TParameter {
  TParameterKind Kind = TParameterKind::pkWord;
  std::string Name;  // as the usage shows it
  int64_t Least = 0, Most = 0;
  // When set, the range's end as the IDE's state has it now (the rows of a list); it may raise
  // EScriptError when there is nothing to choose from.
  std::function<int64_t()> MostNow;
  std::vector<std::string> Choices;
  TEmptyArgument Empty = TEmptyArgument::eaRefused;
  int Level = 0;           // 0: always written; N: inside N brackets, written or left out with its part
  bool OpensFile = false;  // a file to read: the page names only those below its folders
  // When set, the range's end for what the page sends, when lower; it may read the IDE's state.
  std::function<int64_t()> PageMost;
};

// The arguments of one line as its command's parameters read them, by the parameter's index.
class TArguments {
 public:
  struct TValue {
    bool Given = false;
    std::string Written;  // as the line writes it
    std::string Text;     // a word's, a rest's or a text's text (UTF-8); on|off and choices too
    int64_t Number = 0;
  };
  explicit TArguments(std::vector<TValue> Values) : values_(std::move(Values)) {}

  bool Has(size_t Index) const { return values_.at(Index).Given; }
  int64_t Integer(size_t Index) const { return values_.at(Index).Number; }
  bool On(size_t Index) const { return values_.at(Index).Text == "on"; }
  const std::string& Word(size_t Index) const { return values_.at(Index).Text; }
  String Text(size_t Index) const { return Utf8ToString(values_.at(Index).Text); }
  const std::string& Written(size_t Index) const { return values_.at(Index).Written; }

 private:
  std::vector<TValue> values_;
};

class TCommand {
 public:
  explicit TCommand(std::string Name) : name_(std::move(Name)) {}

  // The parameters, in the order a line writes them.
  TCommand& Integer(std::string Name, int64_t Least, int64_t Most);
  TCommand& Integer(std::string Name, int64_t Least, std::function<int64_t()> MostNow);
  TCommand& OnOff(std::string Name = "on|off");
  TCommand& Choice(std::vector<std::string> Words);
  TCommand& Word(std::string Name, TEmptyArgument Empty = TEmptyArgument::eaRefused);
  TCommand& Rest(std::string Name, TEmptyArgument Empty = TEmptyArgument::eaRefused);
  TCommand& Text(std::string Name, TEmptyArgument Empty = TEmptyArgument::eaRefused);
  // The last parameter names a file the command reads.
  TCommand& OpensFile();
  // The last parameter, an integer, is at most Most (or what MostNow gives) when the page sends it.
  TCommand& PageAtMost(int64_t Most);
  TCommand& PageAtMost(std::function<int64_t()> MostNow);
  // The parameters after this one are an optional part, written or left out together, inside
  // the optional part before it when there is one.
  TCommand& Optional();
  TCommand& Remark(std::string Text);  // help's note after the usage
  TCommand& PageMay();                 // the page may send it

  const std::string& Name() const { return name_; }
  const std::vector<TParameter>& Parameters() const { return parameters_; }
  bool PageMaySend() const { return pageMay_; }
  // "cursor LINE COL", as a usage error shows it.
  std::string Usage() const;
  // The usage with its remark, as help lists it.
  std::string HelpLine() const;

  // How deep into the optional parts a line of Count arguments goes: it writes every parameter
  // of that level or a lower one; none when no level takes that many. A rest takes one
  // argument or more when CountsWords (a line's words), else exactly one (the page's fields).
  std::optional<int> LevelOf(size_t Count, bool CountsWords) const;
  // Reads a line's arguments (after the command and its blanks, as written): EScriptUsage when
  // they do not follow the usage, EScriptError naming the one out of its range.
  TArguments Parse(const std::string& Arguments) const;

 private:
  TCommand& Add(TParameter Parameter);

  std::string name_;
  std::vector<TParameter> parameters_;
  std::string remark_;
  int level_ = 0;
  bool pageMay_ = false;
};

// Reads a decimal integer argument from Min to Max; EScriptError naming it, and its range when
// it is a whole number out of it.
int64_t IntegerArgument(const std::string& Word, const std::string& What, int64_t Min, int64_t Max);
// The text of an argument that takes the rest of the line, as ArgumentText reads it;
// EScriptUsage when none is written, or it is "" and Empty refuses that.
std::string RestArgument(const std::string& Written, TEmptyArgument Empty = TEmptyArgument::eaRefused);
// Reads a TEXT argument: one quoted argument, or unquoted text with the script's escapes;
// EScriptError when unquoted text holds another backslash sequence, EScriptUsage as
// RestArgument raises it.
String TextArgument(const std::string& Written, TEmptyArgument Empty = TEmptyArgument::eaRefused);

}  // namespace idehost
