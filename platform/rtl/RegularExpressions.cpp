#include "platform/rtl/RegularExpressions.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <climits>

namespace {

static_assert(sizeof(PCRE2_UCHAR) == sizeof(char16_t));

String PcreErrorText(int errorCode) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(errorCode, buffer, std::size(buffer));
  if (length < 0) return u"PCRE2 error " + Utf8ToString(std::to_string(errorCode));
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
  if (!code)
    throw ERegularExpressionError(PcreErrorText(errorCode) + u" at offset " +
                                  Utf8ToString(std::to_string(errorOffset)));
  compiled_ = std::make_shared<const TCompiled>(code);
  // A machine without JIT support keeps the interpreter; the result is the same.
  if (Options.Contains(roCompiled)) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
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
