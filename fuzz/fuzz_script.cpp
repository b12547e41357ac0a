// The script reader over any text: lines, commands and escaped texts.
#include <sstream>

#include "fuzz/FuzzInput.h"
#include "host/ScriptReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const std::string text(input.Rest());

  std::istringstream stream(text);
  idehost::TScriptReader reader(stream);
  int lastNumber = 0;
  while (const std::optional<idehost::TScriptLine> line = reader.Next()) {
    FUZZ_CHECK(line->Number > lastNumber);
    lastNumber = line->Number;
    FUZZ_CHECK(!line->Command.empty() && line->Command.find_first_of(" \t") == std::string::npos);
    FUZZ_CHECK(line->Text.starts_with(line->Command));
    for (const std::string& word : line->Words()) FUZZ_CHECK(!word.empty());
    if (const std::optional<std::string> unescaped = idehost::UnescapeText(line->Arguments))
      FUZZ_CHECK(unescaped->size() <= line->Arguments.size());
  }
  const idehost::TScriptLine whole = idehost::ParseScriptLine(text, 1);
  FUZZ_CHECK(whole.Text.size() <= text.size());
  return 0;
}
