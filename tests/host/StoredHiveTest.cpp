// The hive file as idehost processes with the plug-in leave it: in the form it was found in,
// holding what was accepted even when the process is killed, and what other processes saved.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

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

  static std::string Idehost() {
    return fs::absolute(fs::path(TRACEPIN_PLUGIN_PATH).parent_path() /
                        ("idehost" + std::string(TRACEPIN_EXECUTABLE_SUFFIX)))
        .string();
  }

  // Runs idehost with the plug-in on the hive file, the script given as its lines.
  std::string RunHost(const std::string& Script, int* Status) const {
    const fs::path script = folder_ / "run.script";
    std::ofstream(script, std::ios::binary) << Script;
    return CommandOutput(StartCommand("\"" + Idehost() + "\" --expert \"" + TRACEPIN_PLUGIN_PATH +
                                      "\" --registry \"" + Hive().string() + "\" \"" + script.string() + "\""),
                         Status);
  }

  // idehost on the hive file, its script the lines the test writes to it; once its plug-ins
  // are in (the splash line), or at once without one.
  std::unique_ptr<TChildProcess> StartHost(bool WithPlugin) const {
    std::vector<std::string> arguments = {Idehost(), "--registry", Hive().string(), "-"};
    if (WithPlugin) arguments.insert(arguments.begin() + 1, {"--expert", TRACEPIN_PLUGIN_PATH});
    auto host = std::make_unique<TChildProcess>(arguments);
    if (WithPlugin) {
      EXPECT_TRUE(host->ReadUntil("splash Tracepin")) << host->output;
    }
    return host;
  }

  TRegistryHive HiveOnDisk() const {
    TRegistryHive hive;
    EXPECT_TRUE(idehost::ReadRegistryFile(Hive(), hive));
    return hive;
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
    ASSERT_TRUE(idehost::ReadRegistryFile(Hive(), read, &form));
    EXPECT_EQ(form, c.Written);
    EXPECT_EQ(TextOf(read.FindKey(SetupKey)->FindValue(u"CodeSiteMsg")), c.Template);
    EXPECT_EQ(FileBytes(Hive()), idehost::RegistryText(expected, c.Written));
  }
}

// Says the lines to a host and reads on to the echo of the last, which it prints once the
// commands before it are done.
void Say(TChildProcess& Host, const std::string& Lines) {
  Host.Write(Lines);
  const size_t last = Lines.rfind('\n', Lines.size() - 2) + 1;
  ASSERT_TRUE(Host.ReadUntil("> " + Lines.substr(last))) << Host.output;
}

// The plug-in saves an accepted page at once, as the registry keeps it: a host killed right
// after leaves it in the file.
TEST_F(StoredHive, AHostKilledAfterAnAcceptedPageLeavesItInTheFile) {
  idehost::WriteRegistryFile(UsersHive(), Hive());
  const auto host = StartHost(true);
  Say(*host, "options\ntemplate Killed('%s', %s)\ncheck 5 on\nok\nmessages\n");
  host->Kill();
  host->Wait();
  const TRegistryHive stored = HiveOnDisk();
  ASSERT_NE(stored.FindKey(SetupKey), nullptr);
  EXPECT_EQ(TextOf(stored.FindKey(SetupKey)->FindValue(u"CodeSiteMsg")), u"Killed('%s', %s)");
  EXPECT_EQ(TextOf(stored.FindKey(SetupKey)->FindValue(u"Options")), u"63");
}

// Two hosts on one hive, both started before either saves: each save applies only its own
// changes to what the file holds then, and what one saved is shown by the other.
TEST_F(StoredHive, TwoHostsWritingDifferentValuesBothKeepThem) {
  idehost::WriteRegistryFile(UsersHive(), Hive());
  const auto first = StartHost(true);
  const auto second = StartHost(false);
  Say(*first, "options\ntemplate First('%s', %s)\nok\nmessages\n");
  Say(*second, "registry\nshutdown\nregedit Software\\Other Name Second\nmessages\n");
  EXPECT_NE(second->output.find("\"CodeSiteMsg\"=\"First('%s', %s)\""), std::string::npos) << second->output;
  second->CloseInput();
  EXPECT_EQ(second->Wait(), 0) << second->output;
  Say(*first, "shutdown\nmessages\n");
  first->CloseInput();
  EXPECT_EQ(first->Wait(), 0) << first->output;

  const TRegistryHive stored = HiveOnDisk();
  ASSERT_NE(stored.FindKey(SetupKey), nullptr);
  ASSERT_NE(stored.FindKey(u"Software\\Other"), nullptr);
  EXPECT_EQ(TextOf(stored.FindKey(SetupKey)->FindValue(u"CodeSiteMsg")), u"First('%s', %s)");
  EXPECT_EQ(TextOf(stored.FindKey(u"Software\\Other")->FindValue(u"Name")), u"Second");
  EXPECT_EQ(stored.FindKey(u"Software\\Other")->FindValue(u"Path")->Data,
            UsersHive().FindKey(u"Software\\Other")->FindValue(u"Path")->Data);
}

// Saves from two hosts at the same time: each reads the file again under its lock, so no value
// either wrote is lost.
TEST_F(StoredHive, SavesOfTwoHostsAtOnceLoseNothing) {
  idehost::WriteRegistryFile(UsersHive(), Hive());
  constexpr int Edits = 40;
  const auto start = [&](char owner) {
    const fs::path script = folder_ / (std::string(1, owner) + ".script");
    std::ofstream out(script);
    out << "shutdown\n";
    for (int i = 0; i < Edits; ++i) out << "regedit Software\\Race " << owner << i << " x\n";
    out.close();
    return StartCommand("\"" + Idehost() + "\" --registry \"" + Hive().string() + "\" \"" + script.string() + "\"");
  };
  FILE* first = start('A');
  FILE* second = start('B');
  ASSERT_TRUE(first && second);
  int firstStatus = -1, secondStatus = -1;
  const std::string firstOutput = CommandOutput(first, &firstStatus);
  const std::string secondOutput = CommandOutput(second, &secondStatus);
  EXPECT_EQ(firstStatus, 0) << firstOutput;
  EXPECT_EQ(secondStatus, 0) << secondOutput;
  const TRegistryHive stored = HiveOnDisk();
  const TRegistryKey* race = stored.FindKey(u"Software\\Race");
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->Values().size(), 2u * Edits);
  EXPECT_NE(stored.FindKey(SetupKey), nullptr);
}

// A hive that could not be read is never written; the first save refused says so again.
TEST_F(StoredHive, ADamagedHiveRefusesItsSavesAndSaysSoAtTheFirst) {
  const std::string damaged = idehost::RegistryText(UsersHive()) + "garbage\n";
  std::ofstream(Hive(), std::ios::binary) << damaged;
  int status = -1;
  const std::string output = RunHost("options\ntemplate Lost('%s', %s)\nok\noptions\nok\nshutdown\n", &status);
  EXPECT_NE(status, 0) << output;  // the exit status tells the refusal
  EXPECT_EQ(FileBytes(Hive()), damaged);
  const std::string refused = "registry " + Hive().string() + ": not written, as it could not be read at start-up (" +
                              Hive().string() + ":";
  const size_t atOk = output.find("dialog options closed ok\n");
  ASSERT_NE(atOk, std::string::npos) << output;
  EXPECT_EQ(output.find(refused), atOk + 25) << output;
  EXPECT_EQ(output.find(refused, atOk + 25 + refused.size()), std::string::npos) << "said once only\n" << output;
  EXPECT_LT(output.find("the file will not be written"), atOk) << output;
}

}  // namespace

#ifdef _WIN32
// A killed host's copy of the hive in the system's registry goes when the next host starts;
// the copy of a process that still runs stays.
TEST_F(StoredHive, AKilledHostsCopyInTheSystemsRegistryGoesAtTheNextStart) {
  HKEY user = nullptr;
  ASSERT_EQ(RegOpenCurrentUser(KEY_ALL_ACCESS, &user), ERROR_SUCCESS);
  const auto make = [&](const std::wstring& name) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(user, (L"Software\\idehost\\Hives\\" + name).c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"CodeSiteMsg", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
    RegCloseKey(key);
  };
  const std::wstring ended = L"99999996.1", running = std::to_wstring(GetCurrentProcessId()) + L".77";
  make(ended);
  make(running);
  int status = -1;
  RunHost("quit\n", &status);
  EXPECT_EQ(status, 0);
  const auto exists = [&](const std::wstring& name) {
    HKEY key = nullptr;
    const bool found = RegOpenKeyExW(user, (L"Software\\idehost\\Hives\\" + name).c_str(), 0, KEY_READ, &key) ==
                       ERROR_SUCCESS;
    if (found) RegCloseKey(key);
    return found;
  };
  EXPECT_FALSE(exists(ended));
  EXPECT_TRUE(exists(running));
  RegDeleteTreeW(user, (L"Software\\idehost\\Hives\\" + running).c_str());
  RegCloseKey(user);
}
#endif
