// Regular expressions over UTF-16 text, searched in place by PCRE2's 16-bit library.
// No UTF or UCP mode: only A-Z, a-z, 0-9 and the underscore are word characters, every
// other code unit (Latin-1 and beyond included) counts as a non-word character.
#pragma once

#include <memory>
#include <string_view>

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

class TRegExScanner;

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
  friend class TRegExScanner;
  struct TCompiled;
  std::shared_ptr<const TCompiled> compiled_;
  uint32_t matchOptions_ = 0;
  bool jit_ = false;
};

// One search for the first match in a text that arrives in pieces: the same match Match
// finds in the whole text, holding only the text it searches next and the text a match
// may still start in. For patterns whose matches do not depend on where a search begins
// (no \G).
class TRegExScanner {
 public:
  // Searches each time SearchSpan code units have gathered.
  explicit TRegExScanner(const TRegEx& RegEx, size_t SearchSpan = 64 * 1024);
  ~TRegExScanner();
  TRegExScanner(const TRegExScanner&) = delete;
  TRegExScanner& operator=(const TRegExScanner&) = delete;

  // Takes the next piece of the text; nothing once the match is found.
  void Feed(std::u16string_view Piece);
  // The text has ended: the last search runs. ERegularExpressionError as Match raises it.
  void Finish();
  // True once the search is over: the first match found, so no later piece can change it,
  // or the text finished without one.
  bool Done() const { return finished_; }
  // Where the first match starts (from 1), as TMatch::Index; 0 while none is known.
  int Index() const { return index_; }

 private:
  void Search(bool TextGoesOn);
  void Conclude(int Index);

  TRegEx regEx_;
  size_t searchSpan_;
  size_t context_;   // code units a match looks back at, before where it starts
  void* matchData_;  // pcre2_match_data_16
  String window_;    // the text from base_ on
  size_t base_ = 0;  // where window_ starts in the whole text
  size_t from_ = 0;  // where the next search starts in the whole text
  bool finished_ = false;
  int index_ = 0;
};
