#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "host/script/ScriptReader.h"

using idehost::ParseScriptLine;
using idehost::SplitFirstWord;
using idehost::SplitLastWord;
using idehost::TScriptReader;
using idehost::UnescapeText;

namespace {

TEST(ScriptReader, CommandAndArgumentsWithoutCommentsOrSurroundingBlanks) {
  const struct {
    const char* Raw;
    const char* Command;
    const char* Arguments;
  } cases[] = {
      {"open a.pas", "open", "a.pas"},
      {"  cursor 3 4  \r", "cursor", "3 4"},
      {"\tmenu", "menu", ""},
      {"# a note", "", ""},
      {"wait 1000 # a second", "wait", "1000"},
      {"type S := 'a'#13#10;", "type", "S := 'a'#13#10;"},  // a '#' inside a word is typed
      {"type   indented", "type", "  indented"},            // blanks after the first are typed
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const idehost::TScriptLine line = ParseScriptLine(c.Raw, 7);
    EXPECT_EQ(line.Command, c.Command) << c.Raw;
    EXPECT_EQ(line.Arguments, c.Arguments) << c.Raw;
    EXPECT_EQ(line.Number, 7);
  }
  EXPECT_EQ(ParseScriptLine("select 1  2 3\t4", 1).Words(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(ScriptReader, SkipsLinesWithoutACommandAndCountsEveryLine) {
  std::istringstream input("# header\n\nopen a.pas\r\n   \nclick Trace&pin\n");
  TScriptReader reader(input);
  const std::optional<idehost::TScriptLine> first = reader.Next(), second = reader.Next();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Number, 3);
  EXPECT_EQ(first->Command, "open");
  EXPECT_EQ(second->Number, 5);
  EXPECT_EQ(second->Arguments, "Trace&pin");
  EXPECT_FALSE(reader.Next());
}

TEST(ScriptReader, AByteOrderMarkStartsNoCommand) {
  std::istringstream input("\xEF\xBB\xBFopen a.pas\r\n\xEF\xBB\xBFmenu\n");
  TScriptReader reader(input);
  const std::optional<idehost::TScriptLine> first = reader.Next(), second = reader.Next();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Command, "open");
  EXPECT_EQ(second->Command, "\xEF\xBB\xBFmenu");  // only the file's start holds one
}

TEST(ScriptReader, FirstWordAndTheRestWithItsInnerAndTrailingBlanks) {
  const struct {
    const char* Text;
    const char* Word;
    const char* Rest;
  } cases[] = {
      {"TFrame", "TFrame", ""},
      {"TFrame Tracepin  Options ", "TFrame", "Tracepin  Options "},
      {"  \tKey \t Name", "Key", "Name"},
      {"Key ", "Key", ""},
      {" \t", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitFirstWord(c.Text), (std::pair<std::string, std::string>{c.Word, c.Rest})) << c.Text;
}

TEST(ScriptReader, LastWordAndTheTextBeforeIt) {
  const struct {
    const char* Text;
    const char* Before;
    const char* Word;
  } cases[] = {
      {"My Src/App.dpr Release", "My Src/App.dpr", "Release"},
      {"App.dpr \f\tDebug ", "App.dpr", "Debug"},
      {"App.dpr", "App.dpr", ""},
      {" Release", "", "Release"},
      {" \t", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitLastWord(c.Text), (std::pair<std::string, std::string>{c.Before, c.Word})) << c.Text;
}

TEST(ScriptReader, TextEscapes) {
  EXPECT_EQ(UnescapeText(R"(a\nb\tc\\d)"), "a\nb\tc\\d");
  EXPECT_EQ(UnescapeText(R"(\\n)"), "\\n");
  EXPECT_EQ(UnescapeText(R"(a\q)"), std::nullopt);
  EXPECT_EQ(UnescapeText(R"(ends\)"), std::nullopt);
}

}  // namespace
