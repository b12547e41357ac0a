#include "host/files/MSBuildEvaluation.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <locale>
#include <optional>
#include <sstream>

#include "host/files/TextScan.h"

namespace idehost {

namespace {

// Far beyond what a project holds, and small enough that conditions nested without end are
// an error instead of an exhausted stack.
constexpr int MaxConditionDepth = 64;

bool IsPropertyNameChar(char c) {
  return IsAsciiAlnum(c) || c == '_' || c == '-';
}

// MSBuild's Boolean literals; any other text in a Boolean's place is an error.
std::optional<bool> BooleanOf(std::string_view text) {
  for (const char* yes : {"true", "on", "yes", "!false", "!off", "!no"})
    if (SameAscii(text, yes)) return true;
  for (const char* no : {"false", "off", "no", "!true", "!on", "!yes"})
    if (SameAscii(text, no)) return false;
  return std::nullopt;
}

// A decimal number (a sign and a fraction allowed) or a hexadecimal one after "0x".
std::optional<double> NumberOf(std::string_view text) {
  text = Trim(text, " \t");
  if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<double>(value);
  }
  const std::string_view unsigned_ = text.starts_with('+') || text.starts_with('-') ? text.substr(1) : text;
  const size_t point = unsigned_.find('.');
  const std::string_view whole = unsigned_.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : unsigned_.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!digits(whole) || !digits(fraction)) return std::nullopt;
  double value = 0;
  std::istringstream stream{std::string(text)};
  stream.imbue(std::locale::classic());
  stream >> value;
  return value;
}

class TConditionParser {
 public:
  TConditionParser(std::string_view text, const TPropertySet& properties, const TPathExists& exists)
      : text_(text), properties_(properties), exists_(exists) {
    Advance();
  }

  bool Evaluate() {
    const bool value = ParseOr();
    // ParseOr stops at the first token it has no use for; without this check 'a'=='a' 'b' would
    // count as true.
    if (token_.Kind != TKind::End)
      Fail("unexpected text at \"" + std::string(text_.substr(tokenStart_)) + "\"");
    return value;
  }

 private:
  enum class TKind { End, Open, Close, Comparison, Not, And, Or, Operand, Word };
  struct TToken {
    TKind Kind = TKind::End;
    std::string Text;  // an operand's value, a word as written, a comparison's operator
  };

  [[noreturn]] static void Fail(const std::string& what) { throw EEvaluationError(Utf8ToString(what)); }

  void Advance() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    tokenStart_ = pos_;
    const std::string_view rest = text_.substr(pos_);
    if (rest.empty()) {
      token_ = {TKind::End, {}};
    } else if (rest[0] == '(' || rest[0] == ')') {
      token_ = {rest[0] == '(' ? TKind::Open : TKind::Close, {}};
      ++pos_;
    } else if (rest.starts_with("==") || rest.starts_with("!=") || rest.starts_with("<=") ||
               rest.starts_with(">=")) {
      token_ = {TKind::Comparison, std::string(rest.substr(0, 2))};
      pos_ += 2;
    } else if (rest[0] == '<' || rest[0] == '>') {
      token_ = {TKind::Comparison, std::string(1, rest[0])};
      ++pos_;
    } else if (rest[0] == '!') {
      token_ = {TKind::Not, {}};
      ++pos_;
    } else if (rest[0] == '\'') {
      const size_t close = rest.find('\'', 1);
      if (close == std::string_view::npos) Fail("a quoted value lacks its closing quote");
      token_ = {TKind::Operand, ExpandProperties(rest.substr(1, close - 1), properties_, true)};
      pos_ += close + 1;
    } else if (rest.starts_with("$(")) {
      const size_t close = rest.find(')');
      if (close == std::string_view::npos) Fail("\"$(\" lacks its closing parenthesis");
      token_ = {TKind::Operand, ExpandProperties(rest.substr(0, close + 1), properties_, true)};
      pos_ += close + 1;
    } else if (IsAsciiAlnum(rest[0]) || rest[0] == '_') {
      size_t end = 0;
      while (end < rest.size() && (IsAsciiAlnum(rest[end]) || rest[end] == '_' || rest[end] == '.')) ++end;
      const std::string_view word = rest.substr(0, end);
      const TKind kind = SameAscii(word, "and")  ? TKind::And
                         : SameAscii(word, "or") ? TKind::Or
                                                 : TKind::Word;
      token_ = {kind, std::string(word)};
      pos_ += end;
    } else {
      Fail("unexpected text at \"" + std::string(rest) + "\"");
    }
  }

  bool ParseOr() {
    bool value = ParseAnd();
    while (token_.Kind == TKind::Or) {
      Advance();
      // Parsed before the || below, whose short circuit would otherwise leave the right side's
      // tokens unread. A malformed right side is thus an error even when the left is true.
      const bool right = ParseAnd();
      value = value || right;
    }
    return value;
  }

  bool ParseAnd() {
    bool value = ParseNot();
    while (token_.Kind == TKind::And) {
      Advance();
      const bool right = ParseNot();
      value = value && right;
    }
    return value;
  }

  bool ParseNot() {
    if (token_.Kind != TKind::Not) return ParsePrimary();
    Nested([&] { Advance(); });
    const bool value = !ParseNot();
    --depth_;
    return value;
  }

  template <class F>
  void Nested(F&& step) {
    if (++depth_ > MaxConditionDepth) Fail("the condition is nested too deeply");
    step();
  }

  bool ParsePrimary() {
    if (token_.Kind == TKind::Open) {
      Nested([&] { Advance(); });
      const bool value = ParseOr();
      if (token_.Kind != TKind::Close) Fail("a parenthesis is not closed");
      Advance();
      --depth_;
      return value;
    }
    if (token_.Kind == TKind::Word && pos_ < text_.size() && text_[pos_] == '(') return ParseFunction();
    const std::string left = Operand();
    if (token_.Kind != TKind::Comparison) {
      const std::optional<bool> value = BooleanOf(left);
      if (!value) Fail("\"" + left + "\" is neither a comparison nor a Boolean");
      return *value;
    }
    const std::string comparison = token_.Text;
    Advance();
    const std::string right = Operand();
    return Compare(left, comparison, right);
  }

  // The value of the operand at the token, which it passes.
  std::string Operand() {
    if (token_.Kind != TKind::Operand && token_.Kind != TKind::Word)
      Fail("expected a value at \"" + std::string(text_.substr(tokenStart_)) + "\"");
    std::string value = token_.Text;
    Advance();
    return value;
  }

  // Equality compares numbers as numbers, Booleans as Booleans, any other text without letter
  // case; an order compares numbers only.
  static bool Compare(const std::string& left, const std::string& comparison, const std::string& right) {
    const std::optional<double> a = NumberOf(left), b = NumberOf(right);
    if (comparison == "==" || comparison == "!=") {
      bool same = false;
      if (a && b)
        same = *a == *b;
      else if (const auto p = BooleanOf(left), q = BooleanOf(right); p && q)
        same = *p == *q;
      else
        same = SameCaseless(left, right);
      return same == (comparison == "==");
    }
    if (!a || !b)
      Fail("\"" + comparison + "\" compares numbers, not \"" + (a ? right : left) + "\"");
    if (comparison == "<") return *a < *b;
    if (comparison == "<=") return *a <= *b;
    if (comparison == ">") return *a > *b;
    return *a >= *b;
  }

  // Exists('path') and HasTrailingSlash('text'), names in any letter case.
  bool ParseFunction() {
    const std::string name = token_.Text;
    Advance();  // to the parenthesis
    Advance();
    const std::string argument = Operand();
    if (token_.Kind != TKind::Close) Fail("the function " + name + " takes one value and a closing parenthesis");
    Advance();
    if (SameAscii(name, "Exists")) return !Trim(argument, " \t").empty() && exists_(std::string(Trim(argument, " \t")));
    if (SameAscii(name, "HasTrailingSlash")) return argument.ends_with('\\') || argument.ends_with('/');
    Fail("the function \"" + name + "\" is not one a condition may call");
  }

  std::string_view text_;
  const TPropertySet& properties_;
  const TPathExists& exists_;
  size_t pos_ = 0;
  size_t tokenStart_ = 0;
  int depth_ = 0;
  TToken token_;
};

}  // namespace

void TValueBudget::Take(size_t Length) {
  // used_ does not exceed the limit, so this subtraction cannot wrap, as used_ + Length could.
  if (Length > MaxValuesLength - used_)
    throw EEvaluationError(Utf8ToString("the project's values grow beyond " + std::to_string(MaxValuesLength) +
                           " characters together"));
  used_ += Length;
}

// Neither counted in the budget nor listed by All until the project sets the same name.
void TPropertySet::SetGlobal(const std::string& Name, std::string Value) {
  globals_[LowerAscii(Name)] = std::move(Value);
}

void TPropertySet::Set(const std::string& Name, std::string Value, int Line) {
  const std::string key = LowerAscii(Name);
  // The assignment is still recorded with its line, but holding the global's value, so Find and
  // All agree with Get.
  if (const auto global = globals_.find(key); global != globals_.end()) Value = global->second;
  if (const auto known = index_.find(key); known != index_.end()) {
    // Only the difference is charged: going from 10 to 14 characters takes 4, then down to 3 gives
    // back 11. Take comes before the assignment, so a refusal leaves the old value.
    const size_t before = properties_[known->second].Value.size();
    if (Value.size() > before)
      budget_.Take(Value.size() - before);
    else
      budget_.Give(before - Value.size());
    properties_[known->second].Value = std::move(Value);
    properties_[known->second].Line = Line;
    return;
  }
  budget_.Take(Value.size());
  // The position the new entry is about to get. Entries are not removed, and positions, unlike
  // pointers, stay right when the vector grows or the set is copied.
  index_[key] = properties_.size();
  properties_.push_back({Name, std::move(Value), Line});
}

// The pointer is into the vector, so a later Set that adds a property can invalidate it.
const TProperty* TPropertySet::Find(std::string_view Name) const {
  const auto known = index_.find(LowerAscii(Name));
  return known == index_.end() ? nullptr : &properties_[known->second];
}

std::string TPropertySet::Get(std::string_view Name) const {
  // Asked first, as a global the project never assigned is unknown to Find.
  if (const auto global = globals_.find(LowerAscii(Name)); global != globals_.end()) return global->second;
  const TProperty* property = Find(Name);
  return property ? property->Value : std::string();
}

// One pass from left to right; inserted values are not scanned again, so a value that refers to
// its own name cannot recurse.
std::string ExpandProperties(std::string_view Text, const TPropertySet& Properties, bool InCondition) {
  std::string result;
  for (size_t i = 0; i < Text.size();) {
    const std::string_view rest = Text.substr(i);
    if (rest.starts_with("$(")) {
      size_t end = 2;
      while (end < rest.size() && IsPropertyNameChar(rest[end])) ++end;
      if (end > 2 && end < rest.size() && rest[end] == ')') {
        result += Properties.Get(rest.substr(2, end - 2));
        if (result.size() > MaxValueLength)
          throw EEvaluationError(Utf8ToString("it grows beyond " + std::to_string(MaxValueLength) + " characters"));
        i += end + 1;
        continue;
      }
    }
    // Reached when no plain reference starts here. In a value the character is copied and scanning
    // goes on one further, so a plain $(Name) inside an unknown form is still expanded.
    if (InCondition && (rest.starts_with("$(") || rest.starts_with("@(") || rest.starts_with("%(")))
      throw EEvaluationError(Utf8ToString("only $(Name) is understood, not \"" + std::string(rest) + "\""));
    result += Text[i++];
  }
  return result;
}

bool EvaluateCondition(std::string_view Condition, const TPropertySet& Properties, const TPathExists& Exists) {
  return TConditionParser(Condition, Properties, Exists).Evaluate();
}

}  // namespace idehost
