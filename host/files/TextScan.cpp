/*
 * Byte-level helpers for trimming, comparing and classifying text, and a line map that scans the
 * text once so that later lookups are binary searches.
 */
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
