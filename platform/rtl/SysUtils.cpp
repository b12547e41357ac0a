/*
 * Builds text from a format string and its arguments in one pass from left to right. Run copies
 * plain text up to a percent sign, then Specifier reads what follows it, picks the argument and
 * has Convert turn it into text. Two cursors are shared by the helpers, pos_ in the format and
 * next_ in the arguments, and reading moves them on, so the order of the calls is the grammar.
 * Errors leave as EConvertError, with no partial result.
 */
#include "platform/rtl/SysUtils.h"

#include <vector>

namespace {

[[noreturn]] void RaiseInvalidFormat(const String& fmt) {
  throw EConvertError(u"Format '" + fmt + u"' invalid or incompatible with argument");
}

[[noreturn]] void RaiseArgumentMissing(const String& fmt) {
  throw EConvertError(u"No argument for format '" + fmt + u"'");
}

// The loop runs once even for zero, which gives "0". Digits come out lowest first, so each goes in
// at the front: 42 in base 16 gives "A", then "2A".
String Digits(uint64_t value, unsigned base) {
  String text;
  do {
    text.insert(text.begin(), u"0123456789ABCDEF"[value % base]);
    value /= base;
  } while (value);
  return text;
}

// Walks one format string, taking arguments in order unless a specifier names an index.
class TFormatter {
 public:
  // Holds a reference to fmt and a view of args, copying neither, so both must outlive the
  // formatter.
  TFormatter(const String& fmt, std::initializer_list<TVarRec> args) : fmt_(fmt), args_(args) {}

  String Run() {
    String out;
    for (size_t at = 0; at < fmt_.size();) {
      const size_t percent = fmt_.find(u'%', at);
      out.append(fmt_, at, percent == String::npos ? String::npos : percent - at);
      if (percent == String::npos) break;
      pos_ = percent + 1;
      out += Specifier();
      at = pos_;
    }
    return out;
  }

 private:
  // Answers NUL at the end of the format, so callers can test the next character without a bounds
  // check.
  char16_t Peek() const { return pos_ < fmt_.size() ? fmt_[pos_] : u'\0'; }
  static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

  // A number, "*" (the next argument, an integer) or nothing (-1).
  int64_t Number() {
    if (Peek() == u'*') {
      ++pos_;
      const TVarRec& arg = Next();
      if (arg.Kind() == TVarRec::TKind::vtUnicodeString) RaiseInvalidFormat(fmt_);
      return arg.Integer();
    }
    if (!IsDigit(Peek())) return -1;
    int64_t value = 0;
    while (IsDigit(Peek())) {
      value = value * 10 + (fmt_[pos_++] - u'0');
      // Checked after each digit, so a long run of digits is refused before value can overflow.
      if (value > INT32_MAX) RaiseInvalidFormat(fmt_);
    }
    return value;
  }

  const TVarRec& Next() {
    if (next_ >= args_.size()) RaiseArgumentMissing(fmt_);
    return args_.begin()[next_++];
  }

  // Arguments are used in reading order: a "*" width, a "*" precision, then the value. "%*.*d"
  // with 8, 3 and 42 makes "042" and pads it to eight places.
  String Specifier() {
    if (Peek() == u'%') {
      ++pos_;
      return u"%";
    }
    // Digits before a colon are an index; digits without one are the width.
    int64_t width = -1;
    bool left = false;
    if (IsDigit(Peek())) {
      const int64_t number = Number();
      if (Peek() == u':') {
        ++pos_;
        // The index moves the shared cursor for good: after "%0:s" a plain "%s" takes argument 1.
        // An index past the end is caught by Next.
        next_ = static_cast<size_t>(number);
      } else {
        width = number;
      }
    }
    if (width < 0) {
      left = Peek() == u'-';
      if (left) ++pos_;
      width = Number();
    }
    int64_t precision = -1;
    if (Peek() == u'.') {
      ++pos_;
      precision = Number();
    }
    if (pos_ >= fmt_.size()) RaiseInvalidFormat(fmt_);
    const char16_t type = fmt_[pos_++];
    String text = Convert(type, Next(), precision);
    if (width > static_cast<int64_t>(text.size())) {
      const String padding(static_cast<size_t>(width) - text.size(), u' ');
      text = left ? text + padding : padding + text;
    }
    return text;
  }

  String Convert(char16_t type, const TVarRec& arg, int64_t precision) {
    const bool isString = arg.Kind() == TVarRec::TKind::vtUnicodeString;
    switch (AsciiLower(type)) {  // the type letter in either case
      case u's': {
        if (!isString) RaiseInvalidFormat(fmt_);
        const std::u16string_view text = arg.Text();
        return String(precision >= 0 ? text.substr(0, static_cast<size_t>(precision)) : text);
      }
      case u'd':
      case u'u':
      case u'x': {
        if (isString) RaiseInvalidFormat(fmt_);
        int64_t value = arg.Integer();
        // An Integer is taken as its 32 bits, so %u and %x show a negative one unsigned.
        if (AsciiLower(type) != u'd' && arg.Kind() == TVarRec::TKind::vtInteger)
          value = static_cast<uint32_t>(static_cast<int32_t>(value));
        const bool negative = AsciiLower(type) == u'd' && value < 0;
        // Negated as unsigned because the lowest int64_t has no positive counterpart.
        const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        String digits = Digits(magnitude, AsciiLower(type) == u'x' ? 16 : 10);
        // Precision is a minimum count of digits and leaves out the sign: -5 with precision 3
        // gives "-005".
        if (precision > static_cast<int64_t>(digits.size()))
          digits.insert(0, static_cast<size_t>(precision) - digits.size(), u'0');
        return negative ? u"-" + digits : digits;
      }
      default:
        RaiseInvalidFormat(fmt_);
    }
  }

  const String& fmt_;
  std::initializer_list<TVarRec> args_;
  size_t pos_ = 0;
  size_t next_ = 0;
};

}  // namespace

String Format(const String& Fmt, std::initializer_list<TVarRec> Args) {
  return TFormatter(Fmt, Args).Run();
}
