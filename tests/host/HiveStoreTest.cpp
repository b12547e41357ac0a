// The hive store's saves as other programs and the file system meet them: only this
// process's own changes are written, an unchanged hive is never rewritten, and the file keeps
// what the system would keep of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/files/HiveStore.h"
#include "platformhost/ProcessBindings.h"
#include "tests/support/PlatformSupport.h"
#include "tests/support/TempFiles.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Header = "Windows Registry Editor Version 5.00\n\n";

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

// UTF-8 text with LF as the registry editor exports it: UTF-16 LE, a byte order mark, CR LF.
std::string Utf16(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : Utf8ToString(text)) {
    if (c == u'\n') bytes.append({'\r', '\0'});
    bytes.append({static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)});
  }
  return bytes;
}

void SetText(TRegistryHive& hive, const String& key, const String& name, const String& text) {
  hive.CreateKey(key).SetValue({name, REG_SZ, idehost::StringValueData(text)});
}

class HiveStore : public testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder("hc-hive-store"); }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_);
  }

  // A store of a hive on File, loaded, the hive bound as the current user's (on Windows, so
  // in the system's registry); what it reports is kept in reports_.
  std::unique_ptr<idehost::THiveStore> Store(const fs::path& file) {
    bindings_.BindCurrentUserHive(&hive_);
    auto store = std::make_unique<idehost::THiveStore>(
        hive_, file, [this](const String& notice) { reports_ += StringToUtf8(notice) + "\n"; },
        [this](const Exception& error) { reports_ += StringToUtf8(error.Message()) + "\n"; });
    store->Load();
    return store;
  }

  fs::path Hive() const { return folder_ / "registry.reg"; }
  // A value the plug-in sets, as the bound hive takes it.
  void Set(const String& key, const String& name, const String& text) {
    RefreshCurrentUserHive();
    SetText(hive_, key, name, text);
    PublishCurrentUserHive();
  }

  fs::path folder_;
  TRegistryHive hive_;
  TProcessBindings bindings_;
  std::string reports_;
};

// Each row: the file at start-up, what another program makes of it while the host runs, what
// the host changes, and the file after the host's save.
TEST_F(HiveStore, OnlyThisProcesssChangesAreSavedAndAnUnchangedHiveIsNotRewritten) {
  const std::string values = "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n";
  const std::string twoValues = std::string(Header) + values;
  const std::string noted = std::string(Header) + "; a note\r\n" + values;
  const struct {
    const char* Name;
    std::string AtStart;
    std::string Meanwhile;  // empty: the file is left alone
    std::function<void(TRegistryHive&)> Change;
    std::string Saved;
  } cases[] = {
      {"a value another program deleted stays deleted", twoValues,
       std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n",
       [](TRegistryHive& hive) { SetText(hive, u"B", u"z", u"3"); },
       std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\n[HKEY_CURRENT_USER\\B]\n\"z\"=\"3\"\n"},
      {"a key another program deleted stays deleted", twoValues, std::string(Header) + "[HKEY_CURRENT_USER\\C]\n",
       [](TRegistryHive& hive) { SetText(hive, u"C", u"z", u"3"); },
       std::string(Header) + "[HKEY_CURRENT_USER\\C]\n\"z\"=\"3\"\n"},
      {"a value this process set wins over the other program's", twoValues,
       std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"other\"\n",
       [](TRegistryHive& hive) { SetText(hive, u"A", u"X", u"mine"); },
       std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"mine\"\n"},
      {"a UTF-8 hive's byte order mark and CR LF stay, and only the changed line changes",
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n\"y\"=hex:01,\\\r\n  02\r\n",
       "", [](TRegistryHive& hive) { SetText(hive, u"A", u"y", u"2"); },
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n\"y\"=\"2\"\r\n"},
      {"a single key's export gains no lines for its parents",
       std::string(Header) + "[HKEY_CURRENT_USER\\Software\\Corvane\\Setup]\n\"x\"=\"1\"",
       "",
       [](TRegistryHive& hive) {
         SetText(hive, u"Software\\Corvane\\Setup", u"new", u"2");
         SetText(hive, u"Software\\Corvane\\Other\\Deeper", u"z", u"3");
         hive.CreateKey(u"Software\\Empty\\Leaf");
       },
       std::string(Header) + "[HKEY_CURRENT_USER\\Software\\Corvane\\Setup]\n\"x\"=\"1\"\n\"new\"=\"2\"\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Corvane\\Other\\Deeper]\n\"z\"=\"3\"\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Empty\\Leaf]\n"},
      {"the registry editor's UTF-16 export keeps every unchanged byte",
       Utf16(std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"\xC3\xA9\"\n; kept\n"), "",
       [](TRegistryHive& hive) { SetText(hive, u"A", u"y", u"2"); },
       Utf16(std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"\xC3\xA9\"\n\"y\"=\"2\"\n; kept\n")},
      {"nothing changed: the file's own bytes stay", noted, "", [](TRegistryHive&) {}, noted},
      {"names alike over Unicode's upper case: the hive is one value, and not rewritten",
       std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"\xC3\x9Cmlaut\"=\"1\"\n\"\xC3\xBCmlaut\"=\"2\"\n", "",
       [](TRegistryHive&) {},
       std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"\xC3\x9Cmlaut\"=\"1\"\n\"\xC3\xBCmlaut\"=\"2\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    hive_ = TRegistryHive();
    reports_.clear();
    WriteFile(Hive(), c.AtStart);
    auto store = Store(Hive());
    if (!c.Meanwhile.empty()) WriteFile(Hive(), c.Meanwhile);
    RefreshCurrentUserHive();
    c.Change(hive_);
    PublishCurrentUserHive();
    store->Save();
    RefreshCurrentUserHive();
    EXPECT_EQ(Contents(Hive()), c.Saved);
    EXPECT_EQ(reports_, "");
    if (!c.Meanwhile.empty()) {
      EXPECT_EQ(hive_.FindKey(u"A") && hive_.FindKey(u"A")->FindValue(u"y"), false) << "gone from memory too";
    }
  }
}

TEST_F(HiveStore, AReadOnlyHiveIsKeptAndTheRefusalSaid) {
  const std::string before = std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n";
  WriteFile(Hive(), before);
  fs::permissions(Hive(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto store = Store(Hive());
  Set(u"A", u"x", u"2");
  store->Save();
  Set(u"A", u"y", u"3");
  store->Save();
  EXPECT_EQ(Contents(Hive()), before);
  EXPECT_NE(reports_.find("read-only"), std::string::npos) << reports_;
  EXPECT_EQ(reports_.find("read-only"), reports_.rfind("read-only")) << "told once: " << reports_;
  EXPECT_EQ((fs::status(Hive()).permissions() & fs::perms::owner_write), fs::perms::none);
}

// The lock beside the hive cannot be made (a folder has its name): no save goes through
// without it, and the refusal names the hive and the step.
TEST_F(HiveStore, ALockThatCannotBeTakenKeepsTheHiveAndSaysWhy) {
  const std::string before = std::string(Header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n";
  WriteFile(Hive(), before);
  fs::create_directory(folder_ / "registry.reg.lock");
  auto store = Store(Hive());
  Set(u"A", u"x", u"2");
  store->Save();
  EXPECT_EQ(Contents(Hive()), before);
  EXPECT_TRUE(reports_.starts_with("Cannot write " + Hive().string() + ": cannot open its lock file: ")) << reports_;
  EXPECT_EQ(std::count(reports_.begin(), reports_.end(), '\n'), 1) << reports_;
}

TEST_F(HiveStore, TemporaryFilesOfAKilledSaveGoAtTheNextSaveAndNoOthers) {
  // mkstemp's six letters and digits on POSIX; the process and a count on Windows
  const fs::path leftover = folder_ / (Win32StandIn ? ".registry.reg.a1B2c3" : ".registry.reg.4242.7");
  const fs::path others[] = {folder_ / ".registry.reg.notours1", folder_ / ".other.reg.a1B2c3",
                             folder_ / ".registry.reg.lock"};
  for (const fs::path& file : others) WriteFile(file, "x");
  WriteFile(leftover, "half a hive");
  auto store = Store(Hive());
  Set(u"A", u"x", u"1");
  store->Save();
  EXPECT_FALSE(fs::exists(leftover));
  for (const fs::path& file : others) EXPECT_TRUE(fs::exists(file)) << file;
}

#ifndef _WIN32
TEST_F(HiveStore, ASaveThroughADanglingLinkMakesItsTarget) {
  fs::create_directory(folder_ / "real");
  fs::create_symlink("real/hive.reg", Hive());
  auto store = Store(Hive());
  Set(u"A", u"x", u"1");
  store->Save();
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Hive())));
  EXPECT_NE(Contents(folder_ / "real" / "hive.reg").find("\"x\"=\"1\""), std::string::npos);
  EXPECT_EQ(reports_, "");
}

TEST_F(HiveStore, ASaveKeepsTheFilesOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  WriteFile(Hive(), std::string(Header) + "[HKEY_CURRENT_USER\\A]\n");
  ASSERT_EQ(::chown(Hive().c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(Hive().c_str(), 0664), 0);
  auto store = Store(Hive());
  Set(u"A", u"x", u"1");
  store->Save();
  struct stat status;
  ASSERT_EQ(::stat(Hive().c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 4322u);
  EXPECT_EQ(status.st_mode & 07777, 0664u);
  EXPECT_NE(Contents(Hive()).find("\"x\"=\"1\""), std::string::npos);
}
#endif

}  // namespace
