#include "host/files/TextScan.h"

#include <algorithm>

#include "platform/rtl/System.h"

namespace idehost {

std::string_view TrimLeft(std::string_view Text, std::string_view Blanks) {
  const size_t first = Text.find_first_not_of(Blanks);
  return first == std::string_view::npos ? std::string_view() : Text.substr(first);
}

std::string_view Trim(std::string_view Text, std::string_view Blanks) {
  Text = TrimLeft(Text, Blanks);
  // With nothing left to keep, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
  // is empty.
  return Text.substr(0, Text.find_last_not_of(Blanks) + 1);
}

std::string LowerAscii(std::string_view Text) {
  std::string result(Text);
  for (char& c : result) c = AsciiLower(c);
  return result;
}

bool SameAscii(std::string_view A, std::string_view B) {
  return LowerAscii(A) == LowerAscii(B);
}

bool IsAsciiAlnum(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
}

namespace {

char16_t SimpleUpper(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  // Latin Extended-A pairs an upper case letter with the lower case one after it (the dotted
  // and dotless I excepted).
  const bool evenPairs = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if ((evenPairs && c % 2 == 1) || (oddPairs && c % 2 == 0)) return static_cast<char16_t>(c - 1);
  switch (c) {
    case 0xB5: return 0x39C;
    case 0xFF: return 0x178;
    case 0x131: return u'I';
    case 0x17F: return u'S';
    case 0x3C2: return 0x3A3;
    case 0x3AC: return 0x386;
    case 0x3AD: case 0x3AE: case 0x3AF: return static_cast<char16_t>(c - 0x25);
    case 0x3CC: return 0x38C;
    case 0x3CD: case 0x3CE: return static_cast<char16_t>(c - 0x3F);
    default: return c;
  }
}

}  // namespace

bool SameCaseless(std::string_view A, std::string_view B) {
  if (SameAscii(A, B)) return true;
  const String a = Utf8ToString(A), b = Utf8ToString(B);
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return SimpleUpper(x) == SimpleUpper(y); });
}

TLineMap::TLineMap(std::string_view Text) {
  for (size_t i = 0; i < Text.size(); ++i)
    if (Text[i] == '\n') starts_.push_back(i + 1);
}

int TLineMap::LineOf(ptrdiff_t Offset) const {
  if (Offset < 0) return 0;
  return static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), static_cast<size_t>(Offset)) -
                          starts_.begin());
}

}  // namespace idehost
