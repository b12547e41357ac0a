// Cutting text into lines, whole and one line at a time.
#include "fuzz/FuzzInput.h"
#include "platform/rtl/StringLists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const String text = Utf16Of(input.Rest());
  const std::vector<String> lines = SplitLines(text);

  size_t characters = 0;
  for (const String& line : lines) {
    FUZZ_CHECK(line.find_first_of(u"\r\n") == String::npos);
    characters += line.size();
  }
  FUZZ_CHECK(characters <= text.size());
  FUZZ_CHECK(lines.empty() == text.empty());
  for (int32_t number : {-1, 0, static_cast<int32_t>(lines.size()) + 1, INT32_MAX})
    FUZZ_CHECK(!FindLine(text, number));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::optional<std::u16string_view> line = FindLine(text, static_cast<int32_t>(i + 1));
    FUZZ_CHECK(line && *line == lines[i]);
  }
  return 0;
}
