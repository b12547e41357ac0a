// idehost's command line, and that text given on it follows the rule of text in the hive.
#include <gtest/gtest.h>

#include "host/files/RegistryFile.h"
#include "host/process/CommandLine.h"
#include "tests/support/Raised.h"

namespace {

using idehost::EMalformedInput;
using idehost::ParseCommandLine;
using idehost::TCommandLine;

std::string Refusal(const std::vector<std::string>& Arguments) {
  return RaisedMessage<EMalformedInput>([&] { ParseCommandLine(Arguments); });
}

TEST(CommandLine, TakesEachOptionAndTheScript) {
  const TCommandLine line =
      ParseCommandLine({"--expert", "a.so", "--expert", "b.so", "--registry", "r.reg", "--project", "p.dproj",
                        "--config", "Release", "--platform", "Win64", "--title", "Caf\xC3\xA9 \xF0\x9F\x98\x80", "run.script"});
  EXPECT_EQ(line.Settings.Experts, (std::vector<std::string>{"a.so", "b.so"}));
  EXPECT_EQ(line.Settings.RegistryFile, std::filesystem::path("r.reg"));
  EXPECT_EQ(line.Settings.ProjectFile, "p.dproj");
  EXPECT_EQ(line.Settings.Config, "Release");
  EXPECT_EQ(line.Settings.Platform, "Win64");
  EXPECT_EQ(line.Settings.Title, u"Caf\u00E9 \U0001F600");
  EXPECT_EQ(line.Script, "run.script");
}

TEST(CommandLine, TheUnitSizeLimitIsWholeMiB) {
  EXPECT_EQ(ParseCommandLine({}).Settings.MaxUnitBytes, uint64_t{256} << 20);
  for (const auto& [given, bytes] : {std::pair{"1", uint64_t{1} << 20}, {"4096", uint64_t{4096} << 20}}) {
    SCOPED_TRACE(given);
    const TCommandLine parsed = ParseCommandLine({"--max-unit-size", given, "run.script"});
    EXPECT_EQ(parsed.Settings.MaxUnitBytes, bytes);
    EXPECT_EQ(parsed.Script, "run.script");
  }
  for (const char* refused : {"0", "-1", "2.5", "12a", "99999999", ""})
    EXPECT_EQ(Refusal({"--max-unit-size", refused}), "--max-unit-size: MIB must be a whole number of MiB from 1 to 9999999")
        << refused;
  EXPECT_NE(Refusal({"--max-unit-size"}), "");
}

// Bytes that are no UTF-8 are refused as a title, as the hive refuses them in a value.
TEST(CommandLine, ATitleThatIsNoUtf8IsRefusedAsInTheHive) {
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"overlong slash", "a\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"cut sequence", "caf\xC3"},
      {"stray continuation", "\x80"},
      {"Latin-1", "caf\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Refusal({"--title", c.Bytes}), "--title is not valid UTF-8");

    TRegistryHive hive;
    EXPECT_EQ(RaisedMessage<EMalformedInput>([&] {
                idehost::ParseRegistryText(
                    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"" + c.Bytes + "\"\n",
                    u"r.reg", hive);
              }),
              "r.reg:4: not valid UTF-8");
    // What the platform decodes from them holds no character they do not spell.
    EXPECT_NE(Utf8ToString(c.Bytes).find(u'\uFFFD'), String::npos);
  }
}

}  // namespace
