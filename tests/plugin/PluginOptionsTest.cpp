#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>

#include "platformhost/CurrentUserHive.h"
#include "platformhost/ProcessBindings.h"
#include "platform/rtl/Registry.h"
#include "platform/win32/RegistryHive.h"
#include "source/Tracepin.PluginOptions.h"
#include "tests/support/PlatformSupport.h"

namespace {

// The hive is the current user's registry: on Windows copied into the real one, so what the
// test stores is published and the hive is refreshed before the test looks into it.
class PluginOptions : public ::testing::Test {
 protected:
  void SetUp() override { bindings.BindCurrentUserHive(&hive); }

  static ComPtr<ITRPNPluginOptions> Create() { return ComPtr<ITRPNPluginOptions>(new TTRPNPluginOptions()); }

  void StoreString(const String& name, const String& text) {
    // Room for the text and its terminating zero, so "63" takes 6 bytes. The copy from c_str()
    // includes the zero, which the readers of the value rely on.
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(char16_t));
    std::memcpy(bytes.data(), text.c_str(), bytes.size());
    RefreshCurrentUserHive();
    hive.CreateKey(u"Software\\Corvane\\Tracepin\\Setup").SetValue({name, REG_SZ, std::move(bytes)});
    PublishCurrentUserHive();
  }
  const TRegistryHive& Fresh() {
    RefreshCurrentUserHive();
    return hive;
  }
  std::optional<String> StoredString(const String& name) {
    const TRegistryKey* setup = Fresh().FindKey(u"Software\\Corvane\\Tracepin\\Setup");
    const TRegistryValue* value = setup ? setup->FindValue(name) : nullptr;
    // A value of another type counts as absent, so a number saved as a DWORD would fail the
    // comparisons.
    if (!value || value->Type != REG_SZ) return std::nullopt;
    return String(reinterpret_cast<const char16_t*>(value->Data.data()));
  }

  TRegistryHive hive;
  TProcessBindings bindings;
};

TEST_F(PluginOptions, FirstStartHasTheDefaultsAndLeavesAnEmptyKey) {
  ComPtr<ITRPNPluginOptions> options = Create();
  EXPECT_EQ(options->CodeSiteTemplate(), u"CodeSite.Send('%s', %s)");
  EXPECT_EQ(options->ChecksOptions().Byte(), 31);
  // Loading creates the plug-in's key but no Setup key below it. That is why a missing Setup key
  // shows that nothing has been saved.
  const TRegistryKey* key = Fresh().FindKey(u"Software\\Corvane\\Tracepin");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->FindSubKey(u"Setup"), nullptr);
  EXPECT_TRUE(key->Values().empty());

  options->SaveSettings();
  EXPECT_EQ(StoredString(u"CodeSiteMsg"), u"CodeSite.Send('%s', %s)");
  EXPECT_EQ(StoredString(u"Options"), u"31");
}

TEST_F(PluginOptions, StoredOptionsKeepOnlyTheLowByte) {
  const struct {
    String Stored;
    uint8_t Set;
    String SavedAgain;
  } cases[] = {
      {u"63", 63, u"63"}, {u"0", 0, u"0"}, {u"256", 0, u"0"}, {u"255", 255, u"255"}, {u"-1", 255, u"255"},
  };
  // 256 is 0x100 and its low byte is 0. -1 has all bits set and gives 255. The next save writes
  // the reduced value, so "-1" becomes "255".
  for (const auto& c : cases) {
    StoreString(u"Options", c.Stored);
    ComPtr<ITRPNPluginOptions> options = Create();
    EXPECT_EQ(options->ChecksOptions().Byte(), c.Set) << StringToUtf8(c.Stored);
    options->SaveSettings();
    EXPECT_EQ(StoredString(u"Options"), c.SavedAgain);
  }
  StoreString(u"Options", u"63");
  ComPtr<ITRPNPluginOptions> all = Create();
  for (TTRPNCheck check : {trpncCodeSiteLogging, trpncDebuggingDCUs, trpncLibraryPath, trpncLogResult,
                           trpncBreak, trpncEditBreakpoint})
    EXPECT_TRUE(all->ChecksOptions().Contains(check));
}

TEST_F(PluginOptions, OptionsThatAreNoDecimalNumberLeaveTheDefault) {
  // A prefix that looks like a number is not enough: "12 " fails for its trailing blank.
  // 4294967296 is 2 to the power of 32, one more than 32 bits can hold.
  for (const String stored : {u"", u"abc", u"0x1F", u"$3F", u"12 ", u"4294967296"}) {
    StoreString(u"Options", stored);
    EXPECT_EQ(Create()->ChecksOptions().Byte(), 31) << StringToUtf8(stored);
  }
}

TEST_F(PluginOptions, EmptyTemplateIsKeptAndAbsentOneLeavesTheDefault) {
  // Storing the other value makes the Setup key exist, so the default below comes from the missing
  // template and not from a missing key.
  StoreString(u"Options", u"5");
  EXPECT_EQ(Create()->CodeSiteTemplate(), u"CodeSite.Send('%s', %s)");
  StoreString(u"CodeSiteMsg", u"");
  EXPECT_EQ(Create()->CodeSiteTemplate(), u"");
}

TEST_F(PluginOptions, SettersDoNotSaveAndASaveIsRestoredByTheNextStart) {
  ComPtr<ITRPNPluginOptions> options = Create();
  options->SetCodeSiteTemplate(u"Log('%s' = %s) // ü");
  // 0xC5 is binary 11000101, so the two bits without a check must survive the round trip too. The
  // template has a letter outside ASCII for the same purpose.
  options->SetChecksOptions(TTRPNChecks::FromByte(0xC5));
  EXPECT_EQ(Fresh().FindKey(u"Software\\Corvane\\Tracepin\\Setup"), nullptr);
  options->SaveSettings();
  options.reset();

  ComPtr<ITRPNPluginOptions> restored = Create();
  EXPECT_EQ(restored->CodeSiteTemplate(), u"Log('%s' = %s) // ü");
  EXPECT_EQ(restored->ChecksOptions().Byte(), 0xC5);
}

TEST_F(PluginOptions, RegistryErrorsPassToTheCaller) {
  // Taken before the failures, so the comparison at the end shows that neither the failed load nor
  // the failed save left a key open.
  const size_t openBefore = OpenRegistryKeyCount();
  bindings.BindCurrentUserHive(nullptr);
  EXPECT_THROW(TTRPNPluginOptions(), ERegistryException);
  // The object can be constructed only with a hive, so it is bound again for the load and taken
  // away before the save.
  bindings.BindCurrentUserHive(&hive);
  ComPtr<ITRPNPluginOptions> options = Create();
  bindings.BindCurrentUserHive(nullptr);
  EXPECT_THROW(options->SaveSettings(), ERegistryException);
  EXPECT_EQ(OpenRegistryKeyCount(), openBefore);
}

// The stored form as any program of the user reads it with the registry calls: on Windows
// the system's own registry.
TEST_F(PluginOptions, SavedSettingsAreDecimalTextInTheUsersRegistry) {
  ComPtr<ITRPNPluginOptions> options = Create();
  options->SetChecksOptions(TTRPNChecks::FromByte(45));
  options->SaveSettings();
  HKEY setup = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_CURRENT_USER, WideText(u"Software\\Corvane\\Tracepin\\Setup"), 0, KEY_READ, &setup),
      ERROR_SUCCESS);
  const auto read = [setup](const char16_t* name) -> std::pair<DWORD, String> {
    DWORD type = REG_NONE;
    WCHAR text[64] = {};
    // One character less than the buffer, which starts filled with zeros. The text thus ends with
    // a zero even if the stored value has none. The size counts bytes, not characters.
    DWORD size = sizeof text - sizeof text[0];
    if (RegQueryValueExW(setup, WideText(name), nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
        ERROR_SUCCESS)
      return {REG_NONE, u"<missing>"};
    return {type, FromWide(text)};
  };
  EXPECT_EQ(read(u"Options"), (std::pair<DWORD, String>{REG_SZ, u"45"}));
  EXPECT_EQ(read(u"CodeSiteMsg"), (std::pair<DWORD, String>{REG_SZ, u"CodeSite.Send('%s', %s)"}));
  EXPECT_EQ(RegCloseKey(setup), ERROR_SUCCESS);
}

// The system's own registry tool finds the settings where the plug-in saved them: below the
// private key that stands for the current user in this process.
TEST_F(PluginOptions, TheSystemsRegistryToolShowsTheSavedSettings) {
  if (Win32StandIn) GTEST_SKIP() << "the stand-in's registry is this process's own";
  ComPtr<ITRPNPluginOptions> options = Create();
  options->SetChecksOptions(TTRPNChecks::FromByte(46));
  options->SaveSettings();
  const std::string listing = CommandOutput("reg query HKCU\\Software\\idehost\\Hives /s");
  // The process id in the path keeps the hives of other test processes out of the match. The group
  // takes the indented lines right below the key, which are its values.
  const std::regex setup(R"re(HKEY_CURRENT_USER\\Software\\idehost\\Hives\\)re" + std::to_string(getpid()) +
                         R"re(\.\d+\\Software\\Corvane\\Tracepin\\Setup\r?\n((?:[ \t]+\S.*\r?\n)*))re");
  std::smatch key;
  ASSERT_TRUE(std::regex_search(listing, key, setup)) << listing;
  const std::string values = key[1];
  EXPECT_TRUE(std::regex_search(values, std::regex(R"re(\s+Options\s+REG_SZ\s+46\r?\n)re"))) << values;
  EXPECT_TRUE(std::regex_search(
      values, std::regex(R"re(\s+CodeSiteMsg\s+REG_SZ\s+CodeSite\.Send\('%s', %s\)\r?\n)re")))
      << values;
}

}  // namespace
