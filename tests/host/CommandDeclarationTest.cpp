#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/script/Command.h"
#include "host/script/ScriptReader.h"

using idehost::EScriptError;
using idehost::EScriptUsage;
using idehost::TArguments;
using idehost::TCommand;
using idehost::TEmptyArgument;

namespace {

// The answer's shape: a choice, then an optional part whose text may hold blanks unquoted.
TCommand Answer() {
  return std::move(TCommand("answer")
                       .Choice({"ok", "cancel"})
                       .Optional()
                       .Text("EXPRESSION")
                       .OnOff("LOG-RESULT")
                       .OnOff("BREAK"));
}

TEST(CommandDeclaration, TheUsageWritesEachOptionalPartInItsBrackets) {
  EXPECT_EQ(Answer().Usage(), "answer ok|cancel [EXPRESSION LOG-RESULT BREAK]");
  EXPECT_EQ(TCommand("project").Rest("PATH").Optional().Word("CONFIG").Optional().Word("PLATFORM").Usage(),
            "project PATH [CONFIG [PLATFORM]]");
  EXPECT_EQ(TCommand("check").Integer("ROW", 0, 9).OnOff().Remark("a row's box").HelpLine(),
            "check ROW on|off (a row's box)");
  EXPECT_EQ(TCommand("save").HelpLine(), "save");
}

// What each line's arguments read as, joined by '|', or the error it raises.
TEST(CommandDeclaration, ALineIsReadByItsParameters) {
  int64_t rows = 3;
  const TCommand answer = Answer();
  const TCommand frame = std::move(
      TCommand("options-frame").Word("CLASS").Optional().Rest("CAPTION", TEmptyArgument::eaAllowed));
  const TCommand row = std::move(TCommand("check").Integer("ROW", 0, [&rows] { return rows - 1; }).OnOff());
  const TCommand toggle = std::move(TCommand("toggle-breakpoint").Optional().Integer("LINE", 1, 100));
  const struct {
    const TCommand& Command;
    const char* Arguments;
    const char* Read;  // nullptr: a usage error
    const char* Error = "";
  } cases[] = {
      {answer, "ok", "ok|-|-|-"},
      {answer, "cancel", "cancel|-|-|-"},
      {answer, "ok Log(a, b) on off", "ok|Log(a, b)|on|off"},
      {answer, R"(ok "a \"b\"" off on)", "ok|a \"b\"|off|on"},
      {answer, R"(ok a\tb off on)", "ok|a\tb|off|on"},
      {answer, "ok x on", nullptr},
      {answer, "ok x on maybe", nullptr},
      {answer, "maybe", nullptr},
      {answer, "", nullptr},
      {frame, "TFrame", "TFrame|-"},
      {frame, "TFrame Tracepin  Options", "TFrame|Tracepin  Options"},
      {frame, R"("" Tracepin)", nullptr},
      {row, "2 on", "2|on"},
      {row, "3 on", "", "ROW must be from 0 to 2"},
      {row, "-1 on", "", "ROW must be from 0 to 2"},
      {row, "x on", "", "ROW must be a whole number, not 'x'"},
      {row, "\"1\" off", "1|off"},
      {row, "1", nullptr},
      {toggle, "", "-"},
      {toggle, "7", "7"},
      {toggle, "7 8", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command.Name() + ' ' + c.Arguments);
    if (!c.Read) {
      EXPECT_THROW(c.Command.Parse(c.Arguments), EScriptUsage);
      continue;
    }
    if (*c.Error) {
      try {
        c.Command.Parse(c.Arguments);
        ADD_FAILURE() << "read";
      } catch (const EScriptUsage&) {
        ADD_FAILURE() << "a usage error";
      } catch (const EScriptError& error) {
        EXPECT_EQ(StringToUtf8(error.Message()), c.Error);
      }
      continue;
    }
    const TArguments read = c.Command.Parse(c.Arguments);
    std::string joined;
    for (size_t i = 0; i < c.Command.Parameters().size(); ++i) {
      const idehost::TParameter& parameter = c.Command.Parameters()[i];
      const std::string value = !read.Has(i) ? "-"
                                : parameter.Kind == idehost::TParameterKind::pkInteger
                                    ? std::to_string(read.Integer(i))
                                    : read.Word(i);
      joined += (i ? "|" : "") + value;
    }
    EXPECT_EQ(joined, c.Read);
  }
}

// The page gives each argument its own field: a rest is one, and an optional part is all there
// or not at all.
TEST(CommandDeclaration, ThePagesArgumentsChooseTheOptionalParts) {
  const TCommand answer = Answer();
  const std::vector<std::optional<int>> levels = {answer.LevelOf(0, false), answer.LevelOf(1, false),
                                                  answer.LevelOf(2, false), answer.LevelOf(4, false),
                                                  answer.LevelOf(5, false), answer.LevelOf(5, true)};
  EXPECT_EQ(levels, (std::vector<std::optional<int>>{std::nullopt, 0, std::nullopt, 1, std::nullopt, 1}));
}

}  // namespace
