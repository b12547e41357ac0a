/*
 * Expands $(Name) references and decides conditions against a set of properties. TConditionParser
 * reads a condition by recursive descent with one token of lookahead, and expands the references
 * in an operand while scanning it, so the grammar methods compare finished text. Expansion takes
 * its values from TPropertySet, where a global wins over what the project assigns. Input that
 * cannot be understood, or that grows or nests too far, ends in EEvaluationError.
 */
#include "host/files/MSBuildEvaluation.h"

#include "host/files/TextScan.h"

namespace idehost {

namespace {

// Far beyond what a project holds, and small enough that conditions nested without end are
// an error instead of an exhausted stack.
constexpr int MaxConditionDepth = 64;

bool IsPropertyNameChar(char c) {
  return IsAsciiAlnum(c) || c == '_' || c == '-';
}

// Holds a view of the text and a reference to the properties, so both must outlive it. Parsing
// uses up the tokens, so one parser serves one Evaluate.
class TConditionParser {
 public:
  TConditionParser(std::string_view text, const TPropertySet& properties)
      : text_(text), properties_(properties) {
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
  enum class TKind { End, Open, Close, Equal, NotEqual, And, Or, Operand };
  struct TToken {
    TKind Kind = TKind::End;
    std::string Text;
  };

  [[noreturn]] static void Fail(const std::string& what) { throw EEvaluationError(Utf8ToString(what)); }

  // Leaves the next token in token_ and pos_ just past it, while tokenStart_ stays on its first
  // character for error messages.
  void Advance() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    tokenStart_ = pos_;
    const std::string_view rest = text_.substr(pos_);
    if (rest.empty()) {
      token_ = {TKind::End, {}};
    } else if (rest[0] == '(' || rest[0] == ')') {
      token_ = {rest[0] == '(' ? TKind::Open : TKind::Close, {}};
      ++pos_;
    } else if (rest.starts_with("==") || rest.starts_with("!=")) {
      token_ = {rest[0] == '=' ? TKind::Equal : TKind::NotEqual, {}};
      pos_ += 2;
    } else if (rest[0] == '\'') {
      const size_t close = rest.find('\'', 1);
      if (close == std::string_view::npos) Fail("a quoted value lacks its closing quote");
      // The closing quote is looked for before expansion, so a quote inside a property's value
      // cannot end the operand.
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
      // Only a bare word can be an operator; 'and' in quotes is an operand.
      const TKind kind = SameAscii(word, "and")  ? TKind::And
                         : SameAscii(word, "or") ? TKind::Or
                                                 : TKind::Operand;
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

  // Binds tighter than or, since ParseOr takes whole ParseAnd results as its operands.
  bool ParseAnd() {
    bool value = ParsePrimary();
    while (token_.Kind == TKind::And) {
      Advance();
      const bool right = ParsePrimary();
      value = value && right;
    }
    return value;
  }

  bool ParsePrimary() {
    if (token_.Kind == TKind::Open) {
      if (++depth_ > MaxConditionDepth) Fail("parentheses are nested too deeply");
      Advance();
      const bool value = ParseOr();
      if (token_.Kind != TKind::Close) Fail("a parenthesis is not closed");
      Advance();
      // Counts open parentheses, not those seen so far: 64 nested pairs pass and a 65th fails, but
      // pairs side by side do not add up.
      --depth_;
      return value;
    }
    if (token_.Kind != TKind::Operand)
      Fail("expected a comparison at \"" + std::string(text_.substr(tokenStart_)) + "\"");
    // Copied because Advance overwrites token_.
    const std::string left = token_.Text;
    Advance();
    if (token_.Kind == TKind::Equal || token_.Kind == TKind::NotEqual) {
      const bool equal = token_.Kind == TKind::Equal;
      Advance();
      if (token_.Kind != TKind::Operand) Fail("expected a value after == or !=");
      const bool same = SameAscii(left, token_.Text);
      Advance();
      // For 'a'!='b' both same and equal are false, so the result is true.
      return same == equal;
    }
    if (SameAscii(left, "true")) return true;
    if (SameAscii(left, "false")) return false;
    Fail("\"" + left + "\" is neither a comparison nor a Boolean");
  }

  std::string_view text_;
  const TPropertySet& properties_;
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

bool EvaluateCondition(std::string_view Condition, const TPropertySet& Properties) {
  return TConditionParser(Condition, Properties).Evaluate();
}

}  // namespace idehost
