/*
 * Turns form text into a tree of plain records and creates no components. TLexer cuts the bytes
 * into tokens and counts lines; TParser holds one token in current_ and descends through objects,
 * properties, values and collections. Each parse method below the root starts with current_ on the
 * first token of its construct and leaves it on the token after the last. The first fault ends the
 * parse with an EReadError naming source and line.
 */
#include "platform/vcl/FormText.h"

#include <cstdint>
#include <string>

namespace {

enum class TTokenKind : uint8_t { Ident, Integer, String, Symbol, End };

struct TToken {
  TTokenKind Kind = TTokenKind::End;
  int Line = 1;
  String Text;  // Ident, String
  int64_t Integer = 0;
  char Symbol = 0;
};

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// -1 for a character that is no digit of the base.
int DigitValue(char c, bool hex) {
  if (hex) return HexDigitValue(c);
  return IsDigit(c) ? c - '0' : -1;
}

// Cuts the text into tokens; every read is checked against the end of the text.
class TLexer {
 public:
  TLexer(std::string_view text, const String& source) : text_(text), source_(source) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  TToken Next() {
    SkipBlanks();
    TToken token;
    token.Line = line_;
    if (pos_ >= text_.size()) return token;
    const char c = text_[pos_];
    if (IsLetter(c)) {
      token.Kind = TTokenKind::Ident;
      token.Text = ReadIdent();
    } else if (IsDigit(c) || c == '$' || (c == '-' && (IsDigit(Peek(1)) || Peek(1) == '$'))) {
      // A minus counts only directly before a digit or $: -5 and -$A are numbers, while - 5 ends
      // in the invalid character error below.
      token.Kind = TTokenKind::Integer;
      token.Integer = ReadInteger();
    } else if (c == '\'' || c == '#') {
      token.Kind = TTokenKind::String;
      token.Text = ReadString();
    } else if (std::string_view("=:[]<>,+(){}").find(c) != std::string_view::npos) {
      token.Kind = TTokenKind::Symbol;
      token.Symbol = c;
      ++pos_;
    } else {
      Fail(u"Invalid character " + Describe(c));
    }
    return token;
  }

  [[noreturn]] void Fail(const String& message) const {
    throw EReadError(SourceLinePrefix(source_, line_) + message);
  }

 private:
  // Past the end it gives a zero character, which matches no letter, digit or quote, so callers
  // need no bounds check.
  char Peek(size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  static String Describe(char c) {
    // Unsigned first, or bytes from 0x80 up could index digits below zero. Byte 0xC3 comes out as
    // $C3.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F) return u"'" + String(1, static_cast<char16_t>(byte)) + u"'";
    static const char digits[] = "0123456789ABCDEF";
    return u"$" + String{static_cast<char16_t>(digits[byte >> 4]), static_cast<char16_t>(digits[byte & 15])};
  }

  void SkipBlanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // Counts CR LF once, at the LF, and a lone CR as a line of its own. No token contains a line
      // break, so line_ changes only here.
      if (c == '\n' || (c == '\r' && Peek(1) != '\n'))
        ++line_;
      else if (c != ' ' && c != '\t' && c != '\r')
        return;
      ++pos_;
    }
  }

  // A dot joins only when a letter follows it, so Font.Name is one identifier.
  String ReadIdent() {
    const size_t start = pos_;
    while (pos_ < text_.size()) {
      if (IsLetter(text_[pos_]) || IsDigit(text_[pos_]))
        ++pos_;
      else if (text_[pos_] == '.' && IsLetter(Peek(1)))
        ++pos_;
      else
        break;
    }
    return Utf8ToString(text_.substr(start, pos_ - start));
  }

  int64_t ReadInteger() {
    const bool negative = text_[pos_] == '-';
    if (negative) ++pos_;
    const bool hex = Peek(0) == '$';
    if (hex) ++pos_;
    const uint64_t base = hex ? 16 : 10;
    uint64_t value = 0;
    size_t digits = 0;
    for (int digit; pos_ < text_.size() && (digit = DigitValue(text_[pos_], hex)) >= 0; ++pos_, ++digits) {
      // Tests before multiplying, so value cannot wrap. At 922337203685477580 a further 7 gives
      // exactly INT64_MAX and passes; with 8 the bound drops to 922337203685477579 and the number
      // is refused. The sign is applied later, so the limit is the same for negative numbers.
      if (value > (static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(digit)) / base)
        Fail(u"Integer out of range");
      value = value * base + static_cast<uint64_t>(digit);
    }
    // Refuses a number that runs into a letter or dot, so 12ab and 1.5 fail here instead of
    // splitting into several tokens.
    if (digits == 0 || IsLetter(Peek(0)) || IsDigit(Peek(0)) || Peek(0) == '.') Fail(u"Invalid number");
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  }

  // Quoted parts and #nnn character codes, side by side with nothing between them.
  String ReadString() {
    // 'It'#39's' gives It's: two quoted parts around character 39. A blank ends the string, and
    // joining across it takes a + in the parser.
    String result;
    while (pos_ < text_.size()) {
      if (text_[pos_] == '\'') {
        result += ReadQuoted();
      } else if (text_[pos_] == '#') {
        ++pos_;
        result += ReadCharCode();
      } else {
        break;
      }
    }
    return result;
  }

  String ReadQuoted() {
    // Bytes are gathered first and converted together, since one character may take several UTF-8
    // bytes.
    std::string bytes;
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r') Fail(u"Unterminated string");
      if (text_[pos_] == '\'') {
        // A doubled quote stands for one: the first is skipped and the second appended, so 'a''b'
        // gives a'b.
        if (Peek(1) != '\'') break;
        ++pos_;
      }
      bytes += text_[pos_++];
    }
    ++pos_;
    return Utf8ToString(bytes);
  }

  char16_t ReadCharCode() {
    const bool hex = Peek(0) == '$';
    if (hex) ++pos_;
    uint32_t code = 0;
    size_t digits = 0;
    for (int digit; pos_ < text_.size() && (digit = DigitValue(text_[pos_], hex)) >= 0; ++pos_, ++digits) {
      code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      // Checked at each digit, so code never grows far enough to overflow. One code is one UTF-16
      // unit; a character above 0xFFFF takes two, as in #$D83D#$DE00.
      if (code > 0xFFFF) Fail(u"Invalid character code");
    }
    if (digits == 0) Fail(u"Invalid character code");
    return static_cast<char16_t>(code);
  }

  std::string_view text_;
  const String& source_;
  size_t pos_ = 0;
  int line_ = 1;
};

class TParser {
 public:
  // Loads the first token, so parsing can look at current_ at once; a bad first token throws from
  // the constructor.
  TParser(std::string_view text, const String& source) : lexer_(text, source), source_(source) { Advance(); }

  TFormObject ParseRoot() {
    if (!IsKeyword(u"object") && !IsKeyword(u"inherited")) FailExpected(u"'object'");
    TFormObject root = ParseObject(1);
    if (current_.Kind != TTokenKind::End) FailExpected(u"End of text");
    return root;
  }

 private:
  [[noreturn]] void Fail(int line, const String& message) const {
    throw EReadError(SourceLinePrefix(source_, line) + message);
  }
  // The current token is not the one Expected names.
  [[noreturn]] void FailExpected(const String& expected) const {
    Fail(current_.Line, expected + u" expected but " + Describe(current_) + u" found");
  }

  void Advance() { current_ = lexer_.Next(); }

  bool IsKeyword(const char16_t* word) const {
    return current_.Kind == TTokenKind::Ident && SameText(current_.Text, word);
  }
  bool IsSymbol(char symbol) const {
    return current_.Kind == TTokenKind::Symbol && current_.Symbol == symbol;
  }

  static String Describe(const TToken& token) {
    switch (token.Kind) {
      case TTokenKind::Ident:
        return u"'" + token.Text + u"'";
      case TTokenKind::Integer:
        return u"number " + IntToStr(token.Integer);
      case TTokenKind::String:
        return u"string";
      case TTokenKind::Symbol:
        return u"'" + String(1, static_cast<char16_t>(token.Symbol)) + u"'";
      default:
        return u"end of text";
    }
  }

  void Expect(char symbol) {
    if (!IsSymbol(symbol)) FailExpected(u"'" + String(1, static_cast<char16_t>(symbol)) + u"'");
    Advance();
  }

  // Refuses dotted identifiers, which the lexer returns as one token; property names bypass this
  // and may have dots.
  String ExpectName(const char16_t* what) {
    if (current_.Kind != TTokenKind::Ident || current_.Text.find(u'.') != String::npos) FailExpected(what);
    String name = current_.Text;
    Advance();
    return name;
  }

  // Objects and collections share one depth, as both are parsed by recursion: with the root at 1,
  // a collection in it is at 2 and one inside an item of that at 3.
  void CheckDepth(int depth, int line) const {
    if (depth > MaxFormDepth) Fail(line, u"Nested too deeply");
  }

  // At "object", "inherited" or "inline".
  TFormObject ParseObject(int depth) {
    TFormObject object{current_.Line, IsKeyword(u"inherited"), {}, {}, {}, {}};
    CheckDepth(depth, object.Line);
    if (IsKeyword(u"inline")) Fail(object.Line, u"Inline frames are not supported");
    Advance();
    String first = ExpectName(u"Name");
    // Button1: TButton gives name and class; a single word is the class, and Name stays empty.
    if (IsSymbol(':')) {
      Advance();
      object.Name = std::move(first);
      object.ClassName = ExpectName(u"Class name");
    } else {
      object.ClassName = std::move(first);
    }
    // Properties and children may alternate in the text but go into separate lists, so their order
    // relative to each other is not kept.
    for (;;) {
      if (current_.Kind != TTokenKind::Ident) FailExpected(u"'end'");
      if (IsKeyword(u"end")) break;
      if (IsKeyword(u"object") || IsKeyword(u"inherited") || IsKeyword(u"inline"))
        object.Children.push_back(ParseObject(depth + 1));
      else
        object.Properties.push_back(ParseProperty(depth));
    }
    Advance();
    return object;
  }

  // At the property's name.
  TFormProperty ParseProperty(int depth) {
    TFormProperty property{current_.Line, current_.Text, {}};
    Advance();
    Expect('=');
    property.Value = ParseValue(depth);
    return property;
  }

  TFormValue ParseValue(int depth) {
    TFormValue value;
    switch (current_.Kind) {
      case TTokenKind::Integer:
        value.Type = vaInteger;
        value.Integer = current_.Integer;
        Advance();
        return value;
      case TTokenKind::String:
        value.Type = vaString;
        value.Text = current_.Text;
        Advance();
        // Long strings are written in parts joined by "+", across lines.
        while (IsSymbol('+')) {
          Advance();
          if (current_.Kind != TTokenKind::String) FailExpected(u"String");
          value.Text += current_.Text;
          Advance();
        }
        return value;
      case TTokenKind::Ident:
        // True, constants and method names all arrive here as vaIdent; the setter that asks
        // decides how to read them.
        value.Type = vaIdent;
        value.Text = current_.Text;
        Advance();
        return value;
      default:
        break;
    }
    if (IsSymbol('[')) return ParseSet();
    if (IsSymbol('<')) return ParseCollection(depth + 1);
    if (IsSymbol('(')) Fail(current_.Line, u"Lists are not supported");
    if (IsSymbol('{')) Fail(current_.Line, u"Binary data is not supported");
    FailExpected(u"Value");
  }

  TFormValue ParseSet() {
    TFormValue value;
    value.Type = vaSet;
    Advance();
    if (IsSymbol(']')) {
      Advance();
      return value;
    }
    for (;;) {
      // A name must follow each comma, so [a,] fails.
      value.Set.push_back(ExpectName(u"Set element"));
      if (IsSymbol(']')) break;
      Expect(',');
    }
    Advance();
    return value;
  }

  TFormValue ParseCollection(int depth) {
    TFormValue value;
    value.Type = vaCollection;
    CheckDepth(depth, current_.Line);
    Advance();
    // Items follow one another without separators, and <> gives an empty collection.
    while (!IsSymbol('>')) {
      if (!IsKeyword(u"item")) FailExpected(u"'item'");
      TFormItem item{current_.Line, {}};
      Advance();
      for (;;) {
        if (current_.Kind != TTokenKind::Ident) FailExpected(u"'end'");
        if (IsKeyword(u"end")) break;
        item.Properties.push_back(ParseProperty(depth));
      }
      Advance();
      value.Items.push_back(std::move(item));
    }
    Advance();
    return value;
  }

  TLexer lexer_;
  const String& source_;
  TToken current_;
};

}  // namespace

String SourceLinePrefix(const String& SourceName, int Line) {
  return SourceName + u"(" + IntToStr(Line) + u"): ";
}

// The parser keeps references to Text and SourceName, which is enough because it is gone when the
// call returns.
TFormObject ParseFormText(std::string_view Text, const String& SourceName) {
  return TParser(Text, SourceName).ParseRoot();
}
