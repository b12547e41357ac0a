#include "platform/rtl/RegularExpressions.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <climits>

namespace {

static_assert(sizeof(PCRE2_UCHAR) == sizeof(char16_t));

String PcreErrorText(int errorCode) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(errorCode, buffer, std::size(buffer));
  if (length < 0) return u"PCRE2 error " + IntToStr(errorCode);
  return String(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(length));
}

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

uint32_t CompileOptions(TRegExOptions options) {
  // The pattern may not switch on UTF or UCP itself, so word characters stay ASCII-only.
  uint32_t flags = PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;
  if (options.Contains(roIgnoreCase)) flags |= PCRE2_CASELESS;
  if (options.Contains(roMultiLine)) flags |= PCRE2_MULTILINE;
  if (options.Contains(roExplicitCapture)) flags |= PCRE2_NO_AUTO_CAPTURE;
  if (options.Contains(roSingleLine)) flags |= PCRE2_DOTALL;
  if (options.Contains(roIgnorePatternSpace)) flags |= PCRE2_EXTENDED;
  return flags;
}

}  // namespace

struct TRegEx::TCompiled {
  explicit TCompiled(pcre2_code* Code) : code(Code) {}
  TCompiled(const TCompiled&) = delete;
  TCompiled& operator=(const TCompiled&) = delete;
  ~TCompiled() { pcre2_code_free(code); }
  pcre2_code* code;
};

TRegEx::TRegEx(const String& Pattern, TRegExOptions Options) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  // Null tables select PCRE2's built-in C-locale tables, independent of the process locale.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Pattern.data()), Pattern.size(),
                                   CompileOptions(Options), &errorCode, &errorOffset, nullptr);
  if (!code) throw ERegularExpressionError(PcreErrorText(errorCode) + u" at offset " + IntToStr(errorOffset));
  compiled_ = std::make_shared<const TCompiled>(code);
  // A machine without JIT support keeps the interpreter; the result is the same.
  if (Options.Contains(roCompiled)) jit_ = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
  if (Options.Contains(roNotEmpty)) matchOptions_ |= PCRE2_NOTEMPTY;
}

TMatch TRegEx::Match(const String& Input) const {
  if (Input.size() > static_cast<size_t>(INT_MAX))
    throw ERegularExpressionError(u"Input too long for a regular expression search");
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create_from_pattern(compiled_->code, nullptr));
  if (!data) throw ERegularExpressionError(PcreErrorText(PCRE2_ERROR_NOMEMORY));
  const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(Input.data()), Input.size(), 0,
                             matchOptions_, data.get(), nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return {};
  if (rc < 0) throw ERegularExpressionError(PcreErrorText(rc));
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  const PCRE2_SIZE start = ovector[0];
  // \K inside a lookahead can put the end before the start; such a match is empty.
  const PCRE2_SIZE end = ovector[1] > start ? ovector[1] : start;
  return TMatch(static_cast<int>(start) + 1, Input.substr(start, end - start));
}

TRegExScanner::TRegExScanner(const TRegEx& RegEx, size_t SearchSpan)
    : regEx_(RegEx), searchSpan_(std::max<size_t>(SearchSpan, 1)) {
  pcre2_code* code = regEx_.compiled_->code;
  // The searches before the end stop at partial matches; without this mode of its compiled
  // code they would fall back to the interpreter.
  if (regEx_.jit_) pcre2_jit_compile(code, PCRE2_JIT_PARTIAL_HARD);
  uint32_t lookBehind = 0;
  pcre2_pattern_info(code, PCRE2_INFO_MAXLOOKBEHIND, &lookBehind);
  // One unit at least, for \b and for ^ and $ in multi-line mode.
  context_ = std::max<size_t>(lookBehind, 1);
  matchData_ = pcre2_match_data_create_from_pattern(code, nullptr);
  if (!matchData_) throw ERegularExpressionError(PcreErrorText(PCRE2_ERROR_NOMEMORY));
}

TRegExScanner::~TRegExScanner() {
  pcre2_match_data_free(static_cast<pcre2_match_data*>(matchData_));
}

void TRegExScanner::Feed(std::u16string_view Piece) {
  if (finished_) return;
  window_.append(Piece);
  if (window_.size() - (from_ - base_) >= searchSpan_) Search(true);
}

void TRegExScanner::Finish() {
  if (!finished_) Search(false);
}

void TRegExScanner::Search(bool TextGoesOn) {
  if (base_ + window_.size() > static_cast<size_t>(INT_MAX))
    throw ERegularExpressionError(u"Input too long for a regular expression search");
  auto* data = static_cast<pcre2_match_data*>(matchData_);
  // While more text follows, a match that reaches the end of this text may go on or fail
  // in the next piece: the search stops there and reports where it began.
  const uint32_t options = regEx_.matchOptions_ | (TextGoesOn ? PCRE2_PARTIAL_HARD : 0);
  const int rc = pcre2_match(regEx_.compiled_->code, reinterpret_cast<PCRE2_SPTR>(window_.data()),
                             window_.size(), from_ - base_, options, data, nullptr);
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  if (rc >= 0) return Conclude(static_cast<int>(base_ + ovector[0]) + 1);
  if (rc == PCRE2_ERROR_NOMATCH && !TextGoesOn) return Conclude(0);
  if (rc == PCRE2_ERROR_NOMATCH)
    from_ = base_ + window_.size();
  else if (rc == PCRE2_ERROR_PARTIAL)
    from_ = base_ + ovector[0];
  else
    throw ERegularExpressionError(PcreErrorText(rc));
  // The text before the next search's start goes, but for what a match there looks back at.
  const size_t keep = from_ - std::min(from_ - base_, context_);
  window_.erase(0, keep - base_);
  base_ = keep;
}

void TRegExScanner::Conclude(int Index) {
  index_ = Index;
  finished_ = true;
  window_ = String();
}
