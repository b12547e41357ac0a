#include <gtest/gtest.h>

#include <cstring>

#include "platformhost/CurrentUserHive.h"
#include "platformhost/ProcessBindings.h"
#include "platform/rtl/Registry.h"
#include "platform/win32/RegistryHive.h"

namespace {

// A fresh hive as the current user's, removed again after the test. On Windows the calls are
// the system's, on the hive copied into the registry: what the test stores is published, and
// the hive is refreshed before the test looks into it.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override { bindings.BindCurrentUserHive(&hive); }
  void TearDown() override { EXPECT_EQ(OpenRegistryKeyCount(), openBefore) << "a key handle was left open"; }

  // Includes the terminating null, as REG_SZ data is normally stored: "abc" becomes (3 + 1) * 2 =
  // 8 bytes.
  static std::vector<BYTE> Utf16Bytes(const String& text) {
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(char16_t));
    std::memcpy(bytes.data(), text.c_str(), bytes.size());
    return bytes;
  }
  void Store(const String& path, TRegistryValue value) {
    // Refreshing before the change means the value is added to what earlier calls left in the
    // registry, and publishing does not put back an older state.
    RefreshCurrentUserHive();
    hive.CreateKey(path).SetValue(std::move(value));
    PublishCurrentUserHive();
  }
  const TRegistryHive& Fresh() {
    RefreshCurrentUserHive();
    return hive;
  }
  // Gives null both for a missing key and for a missing value, so a test checks the result before
  // it reads from it.
  const TRegistryValue* Stored(const String& path, const String& name) {
    const TRegistryKey* key = Fresh().FindKey(path);
    return key ? key->FindValue(name) : nullptr;
  }

  // Declared before the bindings, which are given its address, so it is destroyed after them.
  TRegistryHive hive;
  TProcessBindings bindings;
  // Initialized when the fixture is constructed, before SetUp and the test body can open a key.
  size_t openBefore = OpenRegistryKeyCount();
};

TEST_F(Registry, KeyAndValueNamesIgnoreCaseAndKeepIt) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, WideText(u"Software\\Corvane\\"), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, 1u);  // created
  const BYTE one[] = {1, 0, 0, 0};
  EXPECT_EQ(RegSetValueExW(key, WideText(u"Options"), 0, REG_DWORD, one, 4), ERROR_SUCCESS);
  const BYTE two[] = {2, 0, 0, 0};
  // Writes to the same value under other letter case. The data becomes 2, while the name keeps the
  // spelling of the first write, as the end of the test checks.
  EXPECT_EQ(RegSetValueExW(key, WideText(u"OPTIONS"), 0, REG_DWORD, two, 4), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, WideText(u"SOFTWARE\\corvane"), 0, nullptr, 0, KEY_READ,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, 2u);  // opened
  DWORD type = 0;
  BYTE data[4] = {};
  DWORD size = sizeof data;
  EXPECT_EQ(RegQueryValueExW(key, WideText(u"options"), nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(data[0], 2);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // One subkey shows that the second call, spelled "SOFTWARE", opened the existing key and made no
  // twin beside it.
  ASSERT_EQ(Fresh().Root().SubKeys().size(), 1u);
  EXPECT_EQ(hive.Root().SubKeys()[0]->Name(), u"Software");
  ASSERT_NE(Stored(u"software\\CORVANE", u"Options"), nullptr);
  EXPECT_EQ(Stored(u"software\\CORVANE", u"Options")->Name, u"Options");
}

TEST_F(Registry, QueryReportsSizesAndMissingValues) {
  Store(u"Software\\Tool", {u"Name", REG_SZ, Utf16Bytes(u"abc")});
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WideText(u"Software\\Tool"), 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD size = 0;
  // Without a buffer the call succeeds and reports the size needed, here 8 bytes for "abc" with
  // its null.
  EXPECT_EQ(RegQueryValueExW(key, WideText(u"Name"), nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);
  BYTE small[4];
  // The size goes in as the buffer's capacity and comes out as the size needed. It still holds 8
  // from the call before, so it must be set again to 4.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key, WideText(u"Name"), nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(RegQueryValueExW(key, WideText(u"Other"), nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegSetValueExW(key, WideText(u"Name"), 0, REG_SZ, small, 2),
            ERROR_ACCESS_DENIED);  // opened for reading
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WideText(u"Software\\Nothing"), 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Fresh().FindKey(u"Software\\Nothing"), nullptr);
}

TEST_F(Registry, HandlesFailWithoutTheirHive) {
  if (!Win32StandIn) GTEST_SKIP() << "the stand-in's handles of a replaced hive; Windows keys stay open";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, WideText(u"Software"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  TRegistryHive other;
  // The key was opened in the first hive. Once another one is bound, the handle must fail and not
  // write into the new hive.
  bindings.BindCurrentUserHive(&other);
  EXPECT_EQ(RegSetValueExW(key, WideText(u"x"), 0, REG_NONE, nullptr, 0), ERROR_INVALID_HANDLE);
  // Also takes the local hive out of use before it goes out of scope.
  bindings.BindCurrentUserHive(nullptr);
  HKEY none = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, WideText(u"Software"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &none, nullptr),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WideText(u"Software"), 0, KEY_READ, &none),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);  // a stale handle can still be closed, once
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, AHandleOfAKeyDeletedSinceNoLongerReachesIt) {
  if (!Win32StandIn) GTEST_SKIP() << "the stand-in's handles; the host deletes in the system's registry by copying";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, WideText(u"Software\\Gone"), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_TRUE(hive.DeleteKey(u"software"));
  EXPECT_EQ(RegSetValueExW(key, WideText(u"x"), 0, REG_NONE, nullptr, 0), ERROR_INVALID_HANDLE);
  EXPECT_EQ(hive.FindKey(u"Software\\Gone"), nullptr);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// One beyond each of the registry's limits fails and makes nothing; at the limit it works.
TEST_F(Registry, NamesAndDepthsBeyondTheLimitsAreRefused) {
  const auto create = [](const String& path) {
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, WideText(path.c_str()), 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) RegCloseKey(key);
    return status;
  };
  const auto deep = [](size_t levels) {
    String path = u"Deep";
    for (size_t i = 1; i < levels; ++i) path += u"\\d";
    return path;
  };
  EXPECT_EQ(create(u"Long\\" + String(MaxKeyNameLength, u'k')), ERROR_SUCCESS);
  if (Win32StandIn) {  // Wine's own key name and depth limits are not the registry's
    EXPECT_NE(create(u"Longer\\" + String(MaxKeyNameLength + 1, u'k')), ERROR_SUCCESS);
    EXPECT_EQ(Fresh().FindKey(u"Longer"), nullptr);
    EXPECT_EQ(create(deep(MaxKeyDepth)), ERROR_SUCCESS);
    EXPECT_NE(create(u"Deeper\\" + deep(MaxKeyDepth)), ERROR_SUCCESS);
    EXPECT_EQ(Fresh().FindKey(u"Deeper"), nullptr);
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, WideText(u"Values"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, WideText(String(MaxValueNameLength, u'v').c_str()), 0, REG_NONE, nullptr, 0),
            ERROR_SUCCESS);
  EXPECT_NE(RegSetValueExW(key, WideText(String(MaxValueNameLength + 1, u'w').c_str()), 0, REG_NONE, nullptr, 0),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(Fresh().FindKey(u"Values")->Values().size(), 1u);
}

TEST_F(Registry, IniFileCreatesItsKeyAndGivesDefaultsForWhatIsMissing) {
  {
    TRegIniFile iniFile(u"Software\\Corvane\\Tracepin\\");
    EXPECT_EQ(iniFile.ReadString(u"Setup", u"CodeSiteMsg", u"fallback"), u"fallback");
    EXPECT_EQ(iniFile.ReadInteger(u"Setup", u"Options", 31), 31);
    // The one handle is the ini file's own key; both reads of the missing section have left
    // nothing open.
    EXPECT_EQ(OpenRegistryKeyCount(), openBefore + 1);
  }
  const TRegistryKey* key = Fresh().FindKey(u"Software\\Corvane\\Tracepin");
  ASSERT_NE(key, nullptr);
  // Reading gave defaults without creating the "Setup" section.
  EXPECT_TRUE(key->SubKeys().empty());
  EXPECT_TRUE(key->Values().empty());
}

TEST_F(Registry, IniFileWritesIntegersAsDecimalText) {
  {
    TRegIniFile iniFile(u"Software\\Tool");
    iniFile.WriteString(u"Setup", u"Name", u"Grüße");
    iniFile.WriteInteger(u"Setup", u"Count", -255);
    EXPECT_EQ(iniFile.ReadString(u"Setup", u"Name", u""), u"Grüße");
    EXPECT_EQ(iniFile.ReadInteger(u"Setup", u"Count", 0), -255);
  }
  const TRegistryValue* count = Stored(u"Software\\Tool\\Setup", u"Count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Type, REG_SZ);
  // Five characters with the null, so 10 bytes of text and not a four-byte number.
  EXPECT_EQ(count->Data, Utf16Bytes(u"-255"));
}

TEST_F(Registry, IniFileReadsOtherValueKindsWithoutFailing) {
  const BYTE dword[] = {0x2A, 0, 0, 0};
  const BYTE allOnes[] = {0xFF, 0xFF, 0xFF, 0xFF};
  struct TCase {
    TRegistryValue Value;
    int32_t Integer;
    String Text;
  } cases[] = {
      {{u"v", REG_DWORD, {dword, dword + 4}}, 42, u"default"},
      {{u"v", REG_DWORD, {allOnes, allOnes + 4}}, -1, u"default"},
      {{u"v", REG_DWORD, {dword, dword + 2}}, 7, u"default"},  // too short for a number
      {{u"v", REG_BINARY, {dword, dword + 4}}, 7, u"default"},
      {{u"v", REG_NONE, {}}, 7, u"default"},
      {{u"v", REG_SZ, {}}, 7, u""},
      {{u"v", REG_SZ, Utf16Bytes(u"12x")}, 7, u"12x"},
      {{u"v", REG_SZ, Utf16Bytes(u" 12")}, 7, u" 12"},
      {{u"v", REG_SZ, Utf16Bytes(u"$1F")}, 7, u"$1F"},
      {{u"v", REG_SZ, Utf16Bytes(u"+12")}, 12, u"+12"},
      {{u"v", REG_SZ, Utf16Bytes(u"-2147483648")}, INT32_MIN, u"-2147483648"},
      {{u"v", REG_SZ, Utf16Bytes(u"2147483648")}, 7, u"2147483648"},
      {{u"v", REG_SZ, Utf16Bytes(u"99999999999999999999")}, 7, u"99999999999999999999"},
      {{u"v", REG_SZ, {'5', 0}}, 5, u"5"},     // no terminating null stored
      {{u"v", REG_SZ, {'5', 0, 0}}, 5, u"5"},  // an odd byte count
  };
  for (TCase& c : cases) {
    // Each case overwrites the value "v" of the case before. The key is stored as Software\Kinds,
    // which the ini file opened on Software sees as its section "Kinds".
    Store(u"Software\\Kinds", c.Value);
    TRegIniFile iniFile(u"Software");
    const std::string label =
        "type " + std::to_string(c.Value.Type) + " of " + std::to_string(c.Value.Data.size()) + " bytes";
    EXPECT_EQ(iniFile.ReadInteger(u"Kinds", u"v", 7), c.Integer) << label;
    EXPECT_EQ(iniFile.ReadString(u"Kinds", u"v", u"default"), c.Text) << label;
  }
}

TEST_F(Registry, IniFileRaisesRegistryErrors) {
  bindings.BindCurrentUserHive(nullptr);
  EXPECT_THROW(TRegIniFile(u"Software\\Tool"), ERegistryException);
  bindings.BindCurrentUserHive(&hive);
  // Opened while the hive is bound, so the errors below come from the read and the write and not
  // from the constructor. The read must raise here, since its default stands for a missing value
  // and not for a registry that cannot be reached.
  TRegIniFile iniFile(u"Software\\Tool");
  bindings.BindCurrentUserHive(nullptr);
  EXPECT_THROW(iniFile.ReadString(u"Setup", u"Name", u""), ERegistryException);
  EXPECT_THROW(iniFile.WriteInteger(u"Setup", u"Count", 1), ERegistryException);
}

}  // namespace
