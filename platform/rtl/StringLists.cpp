#include "platform/rtl/StringLists.h"

namespace {

bool IsLineBreak(char16_t c) {
  return c == u'\r' || c == u'\n';
}

// The line starting at Start, and where the next one starts (past its break).
struct TLineSpan {
  size_t Length;
  size_t Next;
};

TLineSpan LineAt(std::u16string_view text, size_t start) {
  size_t end = start;
  while (end < text.size() && !IsLineBreak(text[end])) ++end;
  size_t next = end;
  if (next < text.size() && text[next++] == u'\r' && next < text.size() && text[next] == u'\n') ++next;
  return {end - start, next};
}

}  // namespace

std::vector<String> SplitLines(std::u16string_view Text) {
  std::vector<String> lines;
  for (size_t start = 0; start < Text.size();) {
    const TLineSpan span = LineAt(Text, start);
    lines.emplace_back(Text.substr(start, span.Length));
    start = span.Next;
  }
  return lines;
}

std::optional<std::u16string_view> FindLine(std::u16string_view Text, int32_t LineNumber) {
  if (LineNumber < 1) return std::nullopt;
  size_t start = 0;
  for (int32_t number = 1; start < Text.size(); ++number) {
    const TLineSpan span = LineAt(Text, start);
    if (number == LineNumber) return Text.substr(start, span.Length);
    start = span.Next;
  }
  return std::nullopt;
}
