// The hive file as idehost processes with the plug-in leave it: in the form it was found in.
#include <gtest/gtest.h>

#include <fstream>

#include "host/files/RegistryFile.h"
#include "platform/rtl/CodePages.h"
#include "tests/support/PlatformSupport.h"
#include "tests/support/TempFiles.h"

namespace {

namespace fs = std::filesystem;
using idehost::TRegistryFileForm;

const String SetupKey = u"Software\\Corvane\\Tracepin\\Setup";

class StoredHive : public testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder("hc-stored-hive"); }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs idehost with the plug-in on the hive file, the script given as its lines.
  std::string RunHost(const std::string& Script, int* Status) const {
    const fs::path script = folder_ / "run.script";
    std::ofstream(script, std::ios::binary) << Script;
    const fs::path idehost = fs::absolute(fs::path(TRACEPIN_PLUGIN_PATH).parent_path() /
                                          ("idehost" + std::string(TRACEPIN_EXECUTABLE_SUFFIX)));
    return CommandOutput(StartCommand("\"" + idehost.string() + "\" --expert \"" + TRACEPIN_PLUGIN_PATH +
                                      "\" --registry \"" + Hive().string() + "\" \"" + script.string() + "\""),
                         Status);
  }

  fs::path Hive() const { return folder_ / "registry.reg"; }

  fs::path folder_;
};

// A hive as a user brings it: the plug-in's settings beside an expandable text of another
// program, whose bytes idehost never changes.
TRegistryHive UsersHive() {
  TRegistryHive hive;
  hive.CreateKey(SetupKey).SetValue({u"CodeSiteMsg", REG_SZ, idehost::StringValueData(u"Log('%s', %s)")});
  hive.CreateKey(SetupKey).SetValue({u"Options", REG_SZ, idehost::StringValueData(u"31")});
  hive.CreateKey(u"Software\\Other").SetValue({u"Path", REG_EXPAND_SZ, idehost::StringValueData(u"%HOME%\\x")});
  return hive;
}

String TextOf(const TRegistryValue* value) {
  if (!value) return u"(none)";
  return String(reinterpret_cast<const char16_t*>(value->Data.data()), value->Data.size() / 2 - 1);
}

// A template typed on the options page and accepted is in the file, which keeps its form; one
// that REGEDIT4 cannot hold turns that file into the registry editor's UTF-16 export, and says so.
TEST_F(StoredHive, AnAcceptedPageIsWrittenInTheFormTheHiveCameIn) {
  if (GetACP() != CP_WINDOWS_1252) GTEST_SKIP() << "the templates are chosen for code page 1252";
  const struct {
    const char* Name;
    TRegistryFileForm Form;
    String Template;
    TRegistryFileForm Written;
  } cases[] = {
      {"UTF-8", TRegistryFileForm::rffUtf8, u"Gr\u00FC\u00DF('%s', %s)", TRegistryFileForm::rffUtf8},
      {"UTF-16", TRegistryFileForm::rffUtf16, u"\u65E5\u672C('%s', %s)", TRegistryFileForm::rffUtf16},
      {"REGEDIT4", TRegistryFileForm::rffRegedit4, u"Gr\u00FC\u00DF('%s', %s)", TRegistryFileForm::rffRegedit4},
      {"REGEDIT4 lacking a character", TRegistryFileForm::rffRegedit4, u"\u65E5\u672C('%s', %s)",
       TRegistryFileForm::rffUtf16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    idehost::WriteRegistryFile(UsersHive(), Hive(), c.Form);
    int status = -1;
    const std::string output =
        RunHost("options\ntemplate " + StringToUtf8(c.Template) + "\nok\nshutdown\n", &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("written as \"Windows Registry Editor Version 5.00\" in UTF-16") != std::string::npos,
              c.Written != c.Form)
        << output;

    TRegistryHive expected = UsersHive();
    expected.CreateKey(SetupKey).SetValue({u"CodeSiteMsg", REG_SZ, idehost::StringValueData(c.Template)});
    TRegistryHive read;
    idehost::TRegistryFileForm form = idehost::TRegistryFileForm::rffUtf8;
    const auto result = idehost::ReadRegistryFile(Hive(), read, &form);
    ASSERT_FALSE(result.Failed()) << result.Reason;
    EXPECT_EQ(form, c.Written);
    EXPECT_EQ(TextOf(read.FindKey(SetupKey)->FindValue(u"CodeSiteMsg")), c.Template);
    EXPECT_EQ(FileBytes(Hive()), idehost::RegistryText(expected, c.Written));
  }
}

}  // namespace
