// Cutting text into lines, whole and one line at a time, against a plain cutter of its own:
// a line ends at CR LF, CR or LF, and a break at the very end starts no line.
#include "fuzz/FuzzInput.h"
#include "platform/rtl/StringLists.h"

namespace {

std::vector<String> PlainLines(std::u16string_view text) {
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const String text = Utf16Of(input.Rest());
  const std::vector<String> lines = SplitLines(text);
  FUZZ_CHECK(lines == PlainLines(text));
  for (int32_t number : {-1, 0, static_cast<int32_t>(lines.size()) + 1, INT32_MAX})
    FUZZ_CHECK(!FindLine(text, number));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::optional<std::u16string_view> line = FindLine(text, static_cast<int32_t>(i + 1));
    FUZZ_CHECK(line && *line == lines[i]);
  }
  return 0;
}
