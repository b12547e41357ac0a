#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "host/script/ScriptReader.h"
#include "host/script/ScriptRunner.h"

using idehost::ArgumentText;
using idehost::EscapeControls;
using idehost::EscapeText;
using idehost::ParseScriptLine;
using idehost::QuoteArgument;
using idehost::ScriptWord;
using idehost::SplitFirstWord;
using idehost::SplitLastWord;
using idehost::TScriptReader;
using idehost::UnescapeText;
using idehost::UnquoteArgument;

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
      {"type   indented", "type", "indented"},              // a text that starts with blanks is quoted
      {"template \t \"x\"", "template", "\"x\""},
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
  // The commands stand on the third and fifth lines; the comment, the empty line and the line of
  // blanks yield nothing but still count, hence the numbers 3 and 5.
  std::istringstream input("# header\n\nopen a.pas\r\n   \nclick Trace&pin\n");
  TScriptReader reader(input);
  // Declarators are initialised from left to right, so first holds the earlier line.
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

// The whole run of blanks after the word is dropped, whereas ParseScriptLine drops one blank after
// a command and keeps the others.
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

// A word with no blank before it counts as the text before, not as the last word: "App.dpr" gives
// an empty word, but " Release" gives "Release" after an empty text.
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
  // Escapes are taken from left to right: the doubled backslash is used up first, so the n after
  // it is a plain letter and no line break.
  EXPECT_EQ(UnescapeText(R"(\\n)"), "\\n");
  EXPECT_EQ(UnescapeText(R"(\r\"\x01\x7f\xE9)"), "\r\"\x01\x7F\u00E9");  // \xHH is U+00HH
  // One bad escape rejects the whole text: an unknown letter, a backslash at the end, or fewer
  // than two hex digits after \x.
  for (const char* bad : {R"(a\q)", R"(ends\)", R"(\x4)", R"(\xg0)", R"(\u0041)"})
    EXPECT_EQ(UnescapeText(bad), std::nullopt) << bad;
}

TEST(ScriptReader, EscapedTextIsOneLineAndReadsBackAsItself) {
  using namespace std::string_literals;
  const struct {
    // A std::string rather than a char pointer, because one case goes on after a zero byte.
    std::string Text;
    const char* Escaped;
  } cases[] = {
      {"plain text, 'quoted' #1", "plain text, 'quoted' #1"},
      {"a\\b \"c\"", R"(a\\b \"c\")"},
      {"one\r\ntwo\tthree", R"(one\r\ntwo\tthree)"},
      {"nul\0 esc\x1B del\x7F"s, R"(nul\x00 esc\x1B del\x7F)"},
      {"next line\u0085 \u00E9\u65E5", "next line\\x85 \u00E9\u65E5"},  // C1 controls, not letters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeText(c.Text), c.Escaped) << c.Escaped;
    EXPECT_EQ(UnescapeText(EscapeText(c.Text)), c.Text) << c.Escaped;
  }
  // Every byte, alone and in pairs, comes back; no escaped text holds a control byte.
  for (int first = 0; first < 256; ++first)
    for (int second = 0; second < 256; second += 17) {
      // The braces build a string of exactly two bytes, zero bytes included. Many pairs are not
      // well-formed UTF-8 and must still come back: the lone byte 0x88 and the pair 0xC2 0x88,
      // which is U+0088, have to stay distinct.
      const std::string text{static_cast<char>(first), static_cast<char>(second)};
      const std::string escaped = EscapeText(text);
      EXPECT_EQ(UnescapeText(escaped), text) << first << ' ' << second;
      // Taken as unsigned, since a signed char of 0x80 or above would be negative and pass for a
      // control byte.
      for (const unsigned char c : escaped) EXPECT_FALSE(c < 0x20 || c == 0x7F) << first << ' ' << second;
    }
  // Messages that name files keep their backslashes and quotes.
  EXPECT_EQ(EscapeControls("C:\\a \"b\"\n"), "C:\\a \"b\"\\n");
}

TEST(ScriptReader, QuotedArgumentsReadBack) {
  for (const char* text : {"", "Debug with log", "say \"hi\"\\", "#not a comment", "two\nlines\t"}) {
    const std::string quoted = QuoteArgument(text);
    EXPECT_EQ(UnquoteArgument(quoted), text) << quoted;
    // Two copies on one line show that each closing quote is found, even after an escaped quote or
    // backslash, and that a '#' within quotes starts no comment.
    EXPECT_EQ(ParseScriptLine("project " + quoted + " " + quoted, 1).Words(),
              (std::vector<std::string>{text, text}))
        << quoted;
    // ScriptWord quotes only where needed, so ArgumentText has to take both the plain and the
    // quoted form.
    EXPECT_EQ(ArgumentText(ScriptWord(text)), text) << ScriptWord(text);
  }
  EXPECT_EQ(ScriptWord("Debug"), "Debug");
  EXPECT_EQ(ScriptWord("C:\\x"), "\"C:\\\\x\"");  // every command reads a backslash the same in quotes
  // The text must be one quoted argument and nothing else; a second argument, a missing quote, a
  // tail after the closing quote or an unknown escape gives no value.
  for (const char* notOne : {"\"a\" \"b\"", "\"a", "a\"", "\"a\"b", "\"\\q\""})
    EXPECT_EQ(UnquoteArgument(notOne), std::nullopt) << notOne;
}

TEST(ScriptReader, AQuotedWordHoldsBlanksAndCommentSigns) {
  const struct {
    const char* Raw;
    // Arguments keeps quotes and escapes as typed; they are undone in Words alone.
    const char* Arguments;
    std::vector<std::string> Words;
    // Empty when the quoting is sound. Otherwise the faulty word stays in Words exactly as typed,
    // with its opening quote.
    const char* Fault;
  } cases[] = {
      {R"(project "My App.dproj" "Debug with log")",
       R"("My App.dproj" "Debug with log")",
       {"My App.dproj", "Debug with log"},
       ""},
      {R"(options "A # B" # a comment)", R"("A # B")", {"A # B"}, ""},
      {R"(type "a\"b\tc")", R"("a\"b\tc")", {"a\"b\tc"}, ""},
      {R"(regedit K\ey "" V)", R"(K\ey "" V)", {"K\\ey", "", "V"}, ""},  // unquoted words as they are
      {R"(type x = "a b" + y)", R"(x = "a b" + y)", {"x", "=", "a b", "+", "y"}, ""},
      {R"(click "Trace&pin)", R"("Trace&pin)", {"\"Trace&pin"}, "a quoted argument has no closing quote"},
      {R"(click "Trace"pin)",
       R"("Trace"pin)",
       {"\"Trace\"pin"},
       "a quoted argument ends at its closing quote: put a blank after it"},
      {R"(type "\q")",
       R"("\q")",
       {"\"\\q\""},
       "a quoted argument may only hold the escapes \\\\, \\\", \\n, \\r, \\t and \\xHH"},
      {R"(type 5" long)", R"(5" long)", {"5\"", "long"}, ""},  // a quote inside a word is a character
  };
  for (const auto& c : cases) {
    const idehost::TScriptLine line = ParseScriptLine(c.Raw, 1);
    EXPECT_EQ(line.Arguments, c.Arguments) << c.Raw;
    EXPECT_EQ(line.Words(), c.Words) << c.Raw;
    EXPECT_EQ(line.Fault, c.Fault) << c.Raw;
  }
  // A quoted argument counts as one word in spite of its blanks, and both splits return it still
  // quoted, ready for UnquoteArgument.
  EXPECT_EQ(SplitFirstWord(R"("A B" "C D" E)"),
            (std::pair<std::string, std::string>{R"("A B")", R"("C D" E)"}));
  EXPECT_EQ(SplitLastWord(R"("My App.dproj" "Debug with log")"),
            (std::pair<std::string, std::string>{R"("My App.dproj")", R"("Debug with log")"}));
}

// An argument that takes the rest of the line: none is a usage error, and so is "" where the
// command has no use for an empty one.
TEST(ScriptReader, RestOfTheLineArgumentsRefuseWhatIsMissing) {
  using idehost::TEmptyArgument;
  const struct {
    const char* Line;
    TEmptyArgument Empty;
    std::optional<std::string> Rest;  // nullopt: a usage error
  } cases[] = {
      {"open", TEmptyArgument::eaRefused, std::nullopt},
      {"open \"\"", TEmptyArgument::eaRefused, std::nullopt},
      {"open  a b.pas", TEmptyArgument::eaRefused, "a b.pas"},
      {"template \"\"", TEmptyArgument::eaAllowed, ""},
      {"template", TEmptyArgument::eaAllowed, std::nullopt},
      {"template  \"x\"", TEmptyArgument::eaAllowed, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    const std::string arguments = ParseScriptLine(c.Line, 1).Arguments;
    for (const bool text : {false, true}) {
      const auto read = [&] {
        return text ? StringToUtf8(idehost::TextArgument(arguments, c.Empty))
                    : idehost::RestArgument(arguments, c.Empty);
      };
      if (c.Rest)
        EXPECT_EQ(read(), *c.Rest);
      else
        EXPECT_THROW(read(), idehost::EScriptUsage);
    }
  }
}

}  // namespace
