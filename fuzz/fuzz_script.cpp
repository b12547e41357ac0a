// The script reader over any text: lines, commands and escaped texts. A parsed line parses
// again to itself, its command is the first word as the commands' own argument splitting
// finds it, and its words written as quoted arguments read back as those words.
#include <sstream>

#include "fuzz/FuzzInput.h"
#include "host/script/ScriptReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const std::string text(input.Rest());

  std::istringstream stream(text);
  idehost::TScriptReader reader(stream);
  int lastNumber = 0;
  while (const std::optional<idehost::TScriptLine> line = reader.Next()) {
    FUZZ_CHECK(line->Number > lastNumber);
    lastNumber = line->Number;
    FUZZ_CHECK(idehost::SplitFirstWord(line->Text).first == line->Command);
    const idehost::TScriptLine again = idehost::ParseScriptLine(line->Text, line->Number);
    FUZZ_CHECK(again.Text == line->Text && again.Command == line->Command &&
               again.Arguments == line->Arguments);
    if (const std::optional<std::string> unescaped = idehost::UnescapeText(line->Arguments))
      FUZZ_CHECK(unescaped->size() <= line->Arguments.size());
    FUZZ_CHECK(idehost::UnescapeText(idehost::EscapeText(line->Arguments)) == line->Arguments);
    const std::vector<std::string> words = line->Words();
    std::string quoted = "command";
    for (const std::string& word : words) quoted += ' ' + idehost::QuoteArgument(word);
    const idehost::TScriptLine written = idehost::ParseScriptLine(quoted, 1);
    FUZZ_CHECK(written.Fault.empty() && written.Words() == words);
  }
  return 0;
}
