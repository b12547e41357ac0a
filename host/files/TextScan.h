// Small helpers for reading text from its bytes: trimming, ASCII letter case, the line numbers
// of byte offsets, and UTF-16 units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace idehost {

// Blank sets for Trim: the blanks within a line, and those with the line breaks.
inline constexpr std::string_view SpaceAndTab = " \t";
inline constexpr std::string_view WhiteSpace = " \t\r\n";
// What editors may put at the start of a UTF-8 file; no part of its text.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Text without the characters of Blanks at its start (TrimLeft) or at either end (Trim).
std::string_view TrimLeft(std::string_view Text, std::string_view Blanks);
std::string_view Trim(std::string_view Text, std::string_view Blanks);

std::string LowerAscii(std::string_view Text);
// Equal but for the letter case of ASCII letters.
bool SameAscii(std::string_view A, std::string_view B);
bool IsAsciiAlnum(char C);
// Equal but for letter case as MSBuild compares names: by each character's simple upper case,
// known here for Latin, Greek and Cyrillic letters; other characters compare as they are.
bool SameCaseless(std::string_view A, std::string_view B);

// The UTF-16 unit of the two bytes at Bytes[At], in either byte order; both must be there.
inline char16_t Utf16UnitAt(std::string_view Bytes, size_t At, bool LittleEndian) {
  const auto first = static_cast<unsigned char>(Bytes[At]), second = static_cast<unsigned char>(Bytes[At + 1]);
  return static_cast<char16_t>(LittleEndian ? first | second << 8 : first << 8 | second);
}

// A text's byte offsets as 1-based line numbers, for messages.
class TLineMap {
 public:
  explicit TLineMap(std::string_view Text);
  // 0 for a negative offset, which stands for none.
  int LineOf(ptrdiff_t Offset) const;

 private:
  std::vector<size_t> starts_{0};
};

}  // namespace idehost
