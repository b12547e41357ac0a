// Regular expressions over UTF-16 text, searched in place by PCRE2's 16-bit library.
// No UTF or UCP mode: only A-Z, a-z, 0-9 and the underscore are word characters, every
// other code unit (Latin-1 and beyond included) counts as a non-word character.
#pragma once

#include <memory>

#include "platform/rtl/System.h"

DECLARE_EXCEPTION(ERegularExpressionError, Exception)

enum class TRegExOption : uint8_t {
  roIgnoreCase,
  roMultiLine,
  roExplicitCapture,
  roCompiled,
  roSingleLine,
  roIgnorePatternSpace,
  roNotEmpty
};
using enum TRegExOption;
using TRegExOptions = TSet<TRegExOption>;

// The outcome of one search. Index is 1-based, as the platform's string positions are;
// a failed search has Index 0, Length 0 and an empty Value.
class TMatch {
 public:
  TMatch() = default;
  TMatch(int Index, String Value) : index_(Index), value_(std::move(Value)) {}

  bool Success() const { return index_ > 0; }
  int Index() const { return index_; }
  int Length() const { return static_cast<int>(value_.size()); }
  const String& Value() const { return value_; }

 private:
  int index_ = 0;
  String value_;
};

// A compiled pattern; copies share the compiled code, each search has its own match data.
class TRegEx {
 public:
  // Raises ERegularExpressionError with PCRE2's message when Pattern does not compile.
  TRegEx(const String& Pattern, TRegExOptions Options = {});

  // The first match in Input; ERegularExpressionError when the search itself fails.
  TMatch Match(const String& Input) const;
  bool IsMatch(const String& Input) const { return Match(Input).Success(); }

  static TMatch Match(const String& Input, const String& Pattern, TRegExOptions Options = {}) {
    return TRegEx(Pattern, Options).Match(Input);
  }
  static bool IsMatch(const String& Input, const String& Pattern, TRegExOptions Options = {}) {
    return TRegEx(Pattern, Options).IsMatch(Input);
  }

 private:
  struct TCompiled;
  std::shared_ptr<const TCompiled> compiled_;
  uint32_t matchOptions_ = 0;
};
