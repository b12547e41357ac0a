#include "host/script/Command.h"

#include <algorithm>
#include <charconv>

#include "host/script/Quoting.h"
#include "host/script/ScriptReader.h"

namespace idehost {

namespace {

bool IsRest(const TParameter& Parameter) {
  return Parameter.Kind == TParameterKind::pkRest || Parameter.Kind == TParameterKind::pkText;
}

std::string TextOf(const std::string& Written, TEmptyArgument Empty) {
  if (Written.empty()) throw EScriptUsage();
  if (const std::optional<std::string> quoted = UnquoteArgument(Written)) {
    if (quoted->empty() && Empty == TEmptyArgument::eaRefused) throw EScriptUsage();
    return *quoted;
  }
  const std::optional<std::string> text = UnescapeText(Written);
  if (!text) throw EScriptError(u"TEXT may only hold the escapes \\\\, \\\", \\n, \\r, \\t and \\xHH");
  return *text;
}

// One argument, as written, read by its parameter.
TArguments::TValue ValueOf(const TParameter& Parameter, const std::string& Written) {
  TArguments::TValue value{true, Written, ArgumentText(Written), 0};
  switch (Parameter.Kind) {
    case TParameterKind::pkInteger:
      value.Number = IntegerArgument(value.Text, Parameter.Name, Parameter.Least,
                                     Parameter.MostNow ? Parameter.MostNow() : Parameter.Most);
      break;
    case TParameterKind::pkOnOff:
      if (value.Text != "on" && value.Text != "off") throw EScriptUsage();
      break;
    case TParameterKind::pkChoice:
      if (std::ranges::find(Parameter.Choices, value.Text) == Parameter.Choices.end()) throw EScriptUsage();
      break;
    case TParameterKind::pkWord:
      if (value.Text.empty() && Parameter.Empty == TEmptyArgument::eaRefused) throw EScriptUsage();
      break;
    case TParameterKind::pkRest:
      value.Text = RestArgument(Written, Parameter.Empty);
      break;
    case TParameterKind::pkText:
      value.Text = TextOf(Written, Parameter.Empty);
      break;
  }
  return value;
}

TParameter Named(TParameterKind Kind, std::string Name, TEmptyArgument Empty = TEmptyArgument::eaRefused) {
  TParameter parameter;
  parameter.Kind = Kind;
  parameter.Name = std::move(Name);
  parameter.Empty = Empty;
  return parameter;
}

}  // namespace

TCommand& TCommand::Add(TParameter Parameter) {
  Parameter.Level = level_;
  parameters_.push_back(std::move(Parameter));
  return *this;
}

TCommand& TCommand::Integer(std::string Name, int64_t Least, int64_t Most) {
  TParameter parameter = Named(TParameterKind::pkInteger, std::move(Name));
  parameter.Least = Least;
  parameter.Most = Most;
  return Add(std::move(parameter));
}

TCommand& TCommand::Integer(std::string Name, int64_t Least, std::function<int64_t()> MostNow) {
  TParameter parameter = Named(TParameterKind::pkInteger, std::move(Name));
  parameter.Least = Least;
  parameter.MostNow = std::move(MostNow);
  return Add(std::move(parameter));
}

TCommand& TCommand::OnOff(std::string Name) {
  return Add(Named(TParameterKind::pkOnOff, std::move(Name)));
}

TCommand& TCommand::Choice(std::vector<std::string> Words) {
  std::string name;
  for (const std::string& word : Words) name += (name.empty() ? "" : "|") + word;
  TParameter parameter = Named(TParameterKind::pkChoice, std::move(name));
  parameter.Choices = std::move(Words);
  return Add(std::move(parameter));
}

TCommand& TCommand::Word(std::string Name, TEmptyArgument Empty) {
  return Add(Named(TParameterKind::pkWord, std::move(Name), Empty));
}

TCommand& TCommand::Rest(std::string Name, TEmptyArgument Empty) {
  return Add(Named(TParameterKind::pkRest, std::move(Name), Empty));
}

TCommand& TCommand::Text(std::string Name, TEmptyArgument Empty) {
  return Add(Named(TParameterKind::pkText, std::move(Name), Empty));
}

TCommand& TCommand::OpensFile() {
  parameters_.back().OpensFile = true;
  return *this;
}

TCommand& TCommand::PageAtMost(int64_t Most) {
  return PageAtMost([Most] { return Most; });
}

TCommand& TCommand::PageAtMost(std::function<int64_t()> MostNow) {
  parameters_.back().PageMost = std::move(MostNow);
  return *this;
}

TCommand& TCommand::Optional() {
  ++level_;
  return *this;
}

TCommand& TCommand::Remark(std::string Text) {
  remark_ = std::move(Text);
  return *this;
}

TCommand& TCommand::PageMay() {
  pageMay_ = true;
  return *this;
}

std::string TCommand::Usage() const {
  std::string usage = name_;
  int open = 0;
  for (const TParameter& parameter : parameters_) {
    usage += ' ';
    for (; open < parameter.Level; ++open) usage += '[';
    usage += parameter.Name;
  }
  return usage + std::string(static_cast<size_t>(open), ']');
}

std::string TCommand::HelpLine() const {
  return remark_.empty() ? Usage() : Usage() + " (" + remark_ + ')';
}

std::optional<int> TCommand::LevelOf(size_t Count, bool CountsWords) const {
  for (int level = 0; level <= level_; ++level) {
    size_t fixed = 0;
    bool rest = false;
    for (const TParameter& parameter : parameters_) {
      if (parameter.Level > level) continue;
      if (IsRest(parameter))
        rest = true;
      else
        ++fixed;
    }
    const bool fits = rest && CountsWords ? Count > fixed : Count == fixed + (rest ? 1 : 0);
    if (fits) return level;
  }
  return std::nullopt;
}

TArguments TCommand::Parse(const std::string& Arguments) const {
  const std::vector<std::pair<size_t, size_t>> spans = WordSpans(Arguments);
  const std::optional<int> level = LevelOf(spans.size(), true);
  if (!level) throw EScriptUsage();
  const auto written =
      std::ranges::count_if(parameters_, [&](const TParameter& p) { return p.Level <= *level; });
  // A rest takes the words the parameters after it leave.
  const size_t restWords = spans.size() - static_cast<size_t>(written) + 1;
  std::vector<TArguments::TValue> values(parameters_.size());
  size_t word = 0;
  for (size_t i = 0; i < parameters_.size() && parameters_[i].Level <= *level; ++i) {
    const size_t words = IsRest(parameters_[i]) ? restWords : 1;
    const size_t start = spans[word].first, end = spans[word + words - 1].second;
    values[i] = ValueOf(parameters_[i], Arguments.substr(start, end - start));
    word += words;
  }
  return TArguments(std::move(values));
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
  return Utf8ToString(TextOf(Written, Empty));
}

}  // namespace idehost
