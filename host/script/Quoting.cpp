/*
 * Turns text into the script's escaped or quoted form and back again. Escaped makes the one pass
 * behind both EscapeText and EscapeControls, which differ only in whether backslashes and quotes
 * are escaped too, and UnescapeText undoes the full form. The quoting functions build on that
 * pair, so a change to the escapes has to be made in both directions, or a word written by
 * ScriptWord no longer reads back as the same text. Nothing here keeps state between calls.
 */
#include "host/script/Quoting.h"

#include <cstdio>

#include "platform/rtl/System.h"

namespace idehost {

namespace {

// The four characters and the closing null fill text exactly, so Code must not exceed 0xFF.
std::string HexEscape(unsigned Code) {
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02X", Code);
  return text;
}

// The character U+00HH in UTF-8.
void AppendLatin1(unsigned Code, std::string& Out) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else {
    // Two bytes are enough up to U+00FF: 0x85 gives 0xC2 0x85, and 0xE9 gives 0xC3 0xA9.
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

// Text with its control characters escaped, and its backslashes and quotes too when Delimiters.
std::string Escaped(std::string_view Text, bool Delimiters) {
  std::string result;
  result.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    // As a signed char, a byte from 0x80 up would be negative and pass for a control character
    // below 0x20.
    const auto c = static_cast<unsigned char>(Text[i]);
    if ((c == '\\' || c == '"') && !Delimiters) {
      result += static_cast<char>(c);
      continue;
    }
    switch (c) {
      case '\\':
        result += "\\\\";
        break;
      case '"':
        result += "\\\"";
        break;
      case '\n':
        result += "\\n";
        break;
      case '\r':
        result += "\\r";
        break;
      case '\t':
        result += "\\t";
        break;
      default:
        // UTF-8 writes U+0080 to U+009F as 0xC2 and a byte equal to the code, so the second byte
        // alone names the character: C2 85 becomes \x85. Other pairs, such as C2 A9, are copied
        // byte by byte.
        if (c < 0x20 || c == 0x7F) {
          result += HexEscape(c);
        } else if (c == 0xC2 && i + 1 < Text.size() && static_cast<unsigned char>(Text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(Text[i + 1]) <= 0x9F) {
          // A C1 control: some readers take U+0085 for a line break.
          result += HexEscape(static_cast<unsigned char>(Text[++i]));
        } else {
          result += static_cast<char>(c);
        }
    }
  }
  return result;
}

}  // namespace

std::string EscapeText(std::string_view Text) {
  return Escaped(Text, true);
}

std::string EscapeControls(std::string_view Text) {
  return Escaped(Text, false);
}

std::optional<std::string> UnescapeText(std::string_view Text) {
  std::string result;
  result.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\\') {
      result += Text[i];
      continue;
    }
    // Moves on to the letter after the backslash; a backslash that ends the text escapes nothing
    // and is refused.
    if (++i == Text.size()) return std::nullopt;
    switch (Text[i]) {
      case 'n':
        result += '\n';
        break;
      case 'r':
        result += '\r';
        break;
      case 't':
        result += '\t';
        break;
      case '\\':
      case '"':
        result += Text[i];
        break;
      case 'x': {
        // A digit past the end counts as -1, so a text ending in \x4 is refused like one with a
        // wrong digit.
        const int high = i + 1 < Text.size() ? HexDigitValue(Text[i + 1]) : -1;
        const int low = i + 2 < Text.size() ? HexDigitValue(Text[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        AppendLatin1(static_cast<unsigned>(high * 16 + low), result);
        // Leaves i on the second digit, which the loop's own step then passes.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return result;
}

std::string QuoteArgument(std::string_view Text) {
  return '"' + EscapeText(Text) + '"';
}

std::string ScriptWord(std::string_view Text) {
  // An empty word would vanish from the line and a leading '#' would start a comment, so both are
  // quoted, while a#b stays plain. Comparing with the escaped form finds quotes, backslashes and
  // control characters in one test.
  const bool plain = !Text.empty() && Text[0] != '#' && EscapeText(Text) == Text &&
                     Text.find_first_of(" \v\f") == std::string_view::npos;
  return plain ? std::string(Text) : QuoteArgument(Text);
}

size_t ClosingQuoteEnd(std::string_view Text, size_t Open) {
  // The character after a backslash is skipped, so an escaped quote closes nothing: for "a\"b" c
  // the result is 6, just past the third quote.
  for (size_t i = Open + 1; i < Text.size(); ++i) {
    if (Text[i] == '\\')
      ++i;
    else if (Text[i] == '"')
      return i + 1;
  }
  return std::string_view::npos;
}

std::optional<std::string> UnquoteArgument(std::string_view Quoted) {
  // The closing quote must be the last character, so "a"b is refused. A lone quote finds no
  // closing one and is refused too, which leaves at least two characters for the substr below.
  if (!Quoted.starts_with('"') || ClosingQuoteEnd(Quoted, 0) != Quoted.size()) return std::nullopt;
  return UnescapeText(Quoted.substr(1, Quoted.size() - 2));
}

}  // namespace idehost
