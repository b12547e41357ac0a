// Inputs the fuzz targets found faults with, kept so the faults stay mended.
#include <gtest/gtest.h>

#include <optional>

#include "host/files/RegistryFile.h"
#include "tests/support/Raised.h"

namespace {

using idehost::ParseRegistryText;
using idehost::RegistryText;

constexpr std::string_view Header = "Windows Registry Editor Version 5.00\n\n";

// A lone CR inside a line once went into a name, and the hive read from the file could then
// never be written again: every setting of the session was lost at shut-down.
TEST(FuzzFindings, ACarriageReturnInANameIsAFaultOfTheFileItself) {
  const struct {
    std::string Body;
    int Line;
    const char* Fragment;
  } cases[] = {
      {"[HKEY_CURRENT_USER\\A]\n\"CodeSite\rSite\"=\"x\"\n", 4, "a value name with a carriage return"},
      {"[HKEY_CURRENT_USER\\A\rB]\n", 3, "a key name with a carriage return"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Body);
    TRegistryHive hive;
    const std::string error = RaisedMessage<idehost::EMalformedInput>(
        [&] { ParseRegistryText(std::string(Header) + c.Body, u"r.reg", hive); });
    EXPECT_NE(error.find("r.reg:" + std::to_string(c.Line) + ": " + c.Fragment), std::string::npos) << error;
  }
}

TEST(FuzzFindings, ACarriageReturnInQuotedDataReadsAndIsWrittenBackAsHex) {
  TRegistryHive hive;
  ParseRegistryText(std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"a\rb\"\n", u"r.reg", hive);
  const std::string written = RegistryText(hive);
  EXPECT_NE(written.find("\"x\"=hex(1):61,00,0d,00,62,00,00,00"), std::string::npos) << written;
  TRegistryHive again;
  ParseRegistryText(written, u"r.reg", again);
  EXPECT_EQ(RegistryText(again), written);
}

}  // namespace

// A file that ends in a CR without its LF: a line added after it must not leave the CR alone.
TEST(FuzzFindings, ALineAddedAfterALastLoneCarriageReturnEndsThatLine) {
  const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r";
  const std::optional<std::string> edited = idehost::EditedRegistryText(
      text, {{u"B", TRegistryValue{u"x", REG_DWORD, {1, 0, 0, 0}}}}, idehost::TRegistryFileForm::rffUtf8);
  ASSERT_TRUE(edited);
  EXPECT_EQ(*edited, text + "\n\r\n[HKEY_CURRENT_USER\\B]\r\n\"x\"=dword:00000001\r\n");
  TRegistryHive hive;
  EXPECT_NO_THROW(ParseRegistryText(*edited, u"r.reg", hive));
}
