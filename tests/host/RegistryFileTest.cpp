#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "host/files/RegistryFile.h"
#include "platform/rtl/CodePages.h"
#include "tests/support/PlatformSupport.h"
#include "tests/support/Raised.h"
#include "tests/support/TempFiles.h"

namespace {

namespace fs = std::filesystem;
using idehost::EMalformedInput;
using idehost::ParseRegistryText;
using idehost::ReadRegistryFile;
using idehost::TRegistryFileForm;
using idehost::WriteRegistryFile;

// Gives text as the registry stores it: UTF-16 with the low byte first and one null character at
// the end. For example, 63 becomes 36 00 33 00 00 00. The null belongs to the data, so a value
// without it differs from one with it.
std::vector<BYTE> TextBytes(const String& text) {
  std::vector<BYTE> data;
  for (char16_t c : text) data.insert(data.end(), {static_cast<BYTE>(c & 0xFF), static_cast<BYTE>(c >> 8)});
  data.insert(data.end(), {0, 0});
  return data;
}

void SetText(TRegistryHive& hive, const String& key, const String& name, const String& text) {
  hive.CreateKey(key).SetValue({name, REG_SZ, TextBytes(text)});
}

// The plug-in's settings as a first save leaves them, beside an empty key.
TRegistryHive SettingsHive(const String& options = u"31") {
  TRegistryHive hive;
  hive.CreateKey(u"Software\\Corvane\\Tracepin\\Setup");
  SetText(hive, u"Software\\Corvane\\Tracepin\\Setup", u"CodeSiteMsg", u"CodeSite.Send('%s', %s)");
  SetText(hive, u"Software\\Corvane\\Tracepin\\Setup", u"Options", options);
  hive.CreateKey(u"Software\\Empty");
  return hive;
}

// Values and subkeys are compared by position, so a hive with the same content in another order
// counts as different. The counts are compared first, which keeps the indexes into b within
// bounds. The first difference ends the recursion and comes back with the path of its key.
testing::AssertionResult SameKeys(const TRegistryKey& a, const TRegistryKey& b, const std::string& path) {
  const std::string here = path + "\\" + StringToUtf8(a.Name());
  if (a.Name() != b.Name()) return testing::AssertionFailure() << here << " vs " << StringToUtf8(b.Name());
  if (a.Values().size() != b.Values().size()) return testing::AssertionFailure() << here << ": value count";
  for (size_t i = 0; i < a.Values().size(); ++i) {
    const TRegistryValue& x = a.Values()[i];
    const TRegistryValue& y = b.Values()[i];
    if (x.Name != y.Name || x.Type != y.Type || x.Data != y.Data)
      return testing::AssertionFailure() << here << ": value " << StringToUtf8(x.Name) << " differs";
  }
  if (a.SubKeys().size() != b.SubKeys().size()) return testing::AssertionFailure() << here << ": key count";
  for (size_t i = 0; i < a.SubKeys().size(); ++i)
    if (auto result = SameKeys(*a.SubKeys()[i], *b.SubKeys()[i], here); !result) return result;
  return testing::AssertionSuccess();
}

testing::AssertionResult SameHive(const TRegistryHive& a, const TRegistryHive& b) {
  return SameKeys(a.Root(), b.Root(), "");
}

void WriteAll(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

class RegistryFile : public testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder("hc-registry"); }
  void TearDown() override { fs::remove_all(folder_); }

  // Names come in the order the file system gives, which is unspecified, so callers compare with a
  // list of one name or look at the number alone.
  std::vector<fs::path> FolderEntries() const {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder_)) entries.push_back(entry.path().filename());
    return entries;
  }

  fs::path folder_;
};

TEST_F(RegistryFile, RoundTripKeepsEveryKeyValueAndType) {
  TRegistryHive hive = SettingsHive();
  const String key = u"Software\\Corvane\\Kinds";
  SetText(hive, key, u"Path \"quoted\"", u"C:\\Tools\\\"x\"\\");
  SetText(hive, key, u"", u"the default value");
  SetText(hive, key, u"Unicode", u"Gr\u00FC\u00DFe \u4E2D \U0001F600");
  SetText(hive, key, u"Lines", u"one\r\ntwo");  // no quoted form: kept as hex
  hive.CreateKey(key).SetValue({u"Count", REG_DWORD, {0x1F, 0, 0, 0x80}});
  hive.CreateKey(key).SetValue({u"Unterminated", REG_SZ, {'a', 0}});
  hive.CreateKey(key).SetValue({u"Empty", REG_BINARY, {}});
  std::vector<BYTE> blob(100);
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<BYTE>(i * 7);
  hive.CreateKey(key).SetValue({u"Blob", REG_BINARY, blob});
  hive.CreateKey(key).SetValue({u"Multi", 7, TextBytes(String(u"a\0b\0", 4))});

  const fs::path file = folder_ / "config" / "idehost" / "registry.reg";
  WriteRegistryFile(hive, file);
  TRegistryHive read;
  EXPECT_TRUE(ReadRegistryFile(file, read));
  EXPECT_TRUE(SameHive(hive, read));
}

TEST_F(RegistryFile, WritesTheExportFormat) {
  TRegistryHive hive = SettingsHive();
  SetText(hive, u"Software\\Corvane\\Tracepin\\Setup", u"Path", u"C:\\\"x\"");
  hive.CreateKey(u"Software\\Corvane\\Tracepin\\Setup").SetValue({u"Count", REG_DWORD, {0x1F, 0, 0, 0}});
  const fs::path file = folder_ / "registry.reg";
  WriteRegistryFile(hive, file);
  // Values follow the order in which they were set, and parent keys made on the way get sections
  // of their own. The four bytes 1F 00 00 00 are little endian and come out as eight digits,
  // 0000001f; in Path, each quote and backslash gains a backslash.
  EXPECT_EQ(FileBytes(file),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER]\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Corvane]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Corvane\\Tracepin]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Corvane\\Tracepin\\Setup]\n"
            "\"CodeSiteMsg\"=\"CodeSite.Send('%s', %s)\"\n"
            "\"Options\"=\"31\"\n"
            "\"Path\"=\"C:\\\\\\\"x\\\"\"\n"
            "\"Count\"=dword:0000001f\n\n"
            "[HKEY_CURRENT_USER\\Software\\Empty]\n\n");
}

TEST_F(RegistryFile, ReadsCrLfAByteOrderMarkCommentsAndWrappedHex) {
  TRegistryHive hive;
  ParseRegistryText(
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
      "; written by hand\r\n"
      "[hkey_current_user\\Software\\Corvane\\Tracepin\\Setup]\r\n"
      "\"Options\"=\"63\"\r\n"
      "\"Blob\"=hex:01,02,\\\r\n"
      "  03\r\n"
      "@=dword:1\r\n",
      u"registry.reg", hive);
  const TRegistryKey* setup = hive.FindKey(u"Software\\Corvane\\Tracepin\\Setup");
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->FindValue(u"Options")->Data, TextBytes(u"63"));
  EXPECT_EQ(setup->FindValue(u"Blob")->Data, (std::vector<BYTE>{1, 2, 3}));
  EXPECT_EQ(setup->FindValue(u"")->Data, (std::vector<BYTE>{1, 0, 0, 0}));
}

TEST_F(RegistryFile, FaultsAreReportedWithTheirLineAndKeepWhatCameBefore) {
  struct Case {
    std::string Body;  // after the header line and a blank line
    int Line;
    const char* Fragment;
  };
  const Case cases[] = {
      {"\"x\"=\"1\"\n", 3, "before the first key"},
      {"[HKEY_CURRENT_USER\\A]\n\"x\"=\"no end\n", 4, "closing quote"},
      {"[HKEY_CURRENT_USER\\A]\n\"x\"=\"a\\nb\"\n", 4, "unknown escape"},
      {"[HKEY_CURRENT_USER\\A]\n\"x\"=\"a\" junk\n", 4, "after the closing quote"},
      {"[HKEY_CURRENT_USER\\A]\n\"x\"=dword:fffffffff\n", 4, "dword"},
      {"[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,zz\n", 4, "\"zz\" is not a hex byte"},
      {"[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\\\n  02,\n", 5, "hex byte"},
      {"[HKEY_CURRENT_USER\\A]\n\"x\"=hex(7:00\n", 4, "hex type"},
      {"[HKEY_CURRENT_USER\\A]\n\"x\"=qword:1\n", 4, "unknown kind"},
      {"[HKEY_CURRENT_USER\\A]\n\"x\"\n", 4, "expected \"=\""},
      {"[HKEY_CURRENT_USER\\A]\n[-HKEY_CURRENT_USER]\n", 4, "root key cannot be deleted"},
      {"[HKEY_CURRENT_USER\\A]\n[HKEY_LOCAL_MACHINE\\B]\n", 4, "does not lie under"},
      {"[HKEY_CURRENT_USER\\A]\n[HKEY_CURRENT_USER\\\\B]\n", 4, "empty name"},
      {"[HKEY_CURRENT_USER\\A]\n[HKEY_CURRENT_USER\\B\n", 4, "must end with"},
      {"[HKEY_CURRENT_USER\\A]\ngarbage\n", 4, "neither a key"},
      {"[HKEY_CURRENT_USER\\A]\n\"x\"=\"caf\xE9\"\n", 4, "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    TRegistryHive hive;
    const std::string error = RaisedMessage<EMalformedInput>(
        [&] { ParseRegistryText("Windows Registry Editor Version 5.00\n\n" + c.Body, u"/cfg/r.reg", hive); });
    EXPECT_TRUE(error.starts_with("/cfg/r.reg:" + std::to_string(c.Line) + ": ")) << error;
    EXPECT_NE(error.find(c.Fragment), std::string::npos) << error;
    if (c.Line > 3) {
      EXPECT_NE(hive.FindKey(u"A"), nullptr) << "the key before the fault is kept";
    }
  }
}

// The bytes of Text (UTF-8, LF line ends) as the registry editor exports it: UTF-16 LE with a
// byte order mark and CR LF line ends.
std::string RegeditUtf16(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  // For a line feed the carriage return is added first, and the feed itself follows through the
  // common path. The bytes go in as lists because a plain C string would end at the zero byte.
  for (char16_t c : Utf8ToString(text)) {
    if (c == u'\n') bytes.append({'\r', '\0'});
    bytes.append({static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)});
  }
  return bytes;
}

// One line end closes this text instead of two, since the values of Setup are appended directly
// and belong to that section.
constexpr std::string_view KeysToSetup =
    "[HKEY_CURRENT_USER]\n\n[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Corvane]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Corvane\\Tracepin]\n\n[HKEY_CURRENT_USER\\Software\\Corvane\\Tracepin\\Setup]\n";

// Each form is read with its own text encoding and written back byte for byte; REGEDIT4 keeps
// even the text kinds given in hex in the ANSI code page (1252 here), one byte a character.
TEST_F(RegistryFile, EachFormIsReadAndWrittenBackAsItCame) {
  if (GetACP() != CP_WINDOWS_1252) GTEST_SKIP() << "the fixture is in code page 1252; in force is " << GetACP();
  const std::string values5 =
      "\"Name\"=\"Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\"\n"
      "\"Path\"=hex(2):25,00,41,00,25,00,00,00\n"
      "\"List\"=hex(7):61,00,00,00,fc,00,00,00,00,00\n"
      "\"Count\"=dword:00000102\n\n";
  const std::string values4 =
      "\"Name\"=\"Gr\xF6\xDF" "e \x80\"\r\n"
      "\"Path\"=hex(2):25,41,25,00\r\n"
      "\"List\"=hex(7):61,00,fc,00,00\r\n"
      "\"Count\"=dword:00000102\r\n\r\n";
  std::string keys4(KeysToSetup);
  for (size_t at = keys4.find('\n'); at != std::string::npos; at = keys4.find('\n', at + 2)) keys4.insert(at, "\r");
  const struct {
    const char* Name;
    std::string Bytes;
    TRegistryFileForm Form;
  } cases[] = {
      {"UTF-8", "Windows Registry Editor Version 5.00\n\n" + std::string(KeysToSetup) + values5,
       TRegistryFileForm::rffUtf8},
      {"UTF-16", RegeditUtf16("Windows Registry Editor Version 5.00\n\n" + std::string(KeysToSetup) + values5),
       TRegistryFileForm::rffUtf16},
      {"REGEDIT4", "REGEDIT4\r\n\r\n" + keys4 + values4, TRegistryFileForm::rffRegedit4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRegistryHive hive;
    TRegistryFileForm form = TRegistryFileForm::rffUtf8;
    ParseRegistryText(c.Bytes, u"r.reg", hive, &form);
    EXPECT_EQ(form, c.Form);
    const TRegistryKey* setup = hive.FindKey(u"Software\\Corvane\\Tracepin\\Setup");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->FindValue(u"Name")->Data, TextBytes(u"Gr\u00F6\u00DFe \u20AC"));
    EXPECT_EQ(setup->FindValue(u"Path")->Data, TextBytes(u"%A%"));
    EXPECT_EQ(setup->FindValue(u"Path")->Type, DWORD{REG_EXPAND_SZ});
    EXPECT_EQ(setup->FindValue(u"List")->Data, TextBytes(String(u"a\0\u00FC\0", 4)));
    EXPECT_EQ(setup->FindValue(u"Count")->Data, (std::vector<BYTE>{2, 1, 0, 0}));
    EXPECT_EQ(idehost::RegistryText(hive, c.Form), c.Bytes);
    EXPECT_FALSE(idehost::FormCannotHold(hive, c.Form));
  }
}

// What the ANSI code page lacks cannot go into REGEDIT4; either UTF form holds it.
TEST_F(RegistryFile, Regedit4NamesWhatItCannotHold) {
  if (GetACP() != CP_WINDOWS_1252) GTEST_SKIP() << "the fixture is in code page 1252; in force is " << GetACP();
  const struct {
    const char* Name;
    TRegistryValue Value;
    const char* Named;
  } cases[] = {
      {"quoted text", {u"Title", REG_SZ, TextBytes(u"\u65E5\u672C")}, "the value \"Title\" of"},
      {"value name", {u"\u65E5", REG_DWORD, {1, 0, 0, 0}}, "the value \"\u65E5\" of"},
      {"expandable text", {u"Path", REG_EXPAND_SZ, TextBytes(u"\u0100")}, "the value \"Path\" of"},
      {"text of odd length", {u"Odd", REG_MULTI_SZ, {0x61, 0, 0}}, "the value \"Odd\" of"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRegistryHive hive = SettingsHive();
    hive.CreateKey(u"Software\\Corvane\\Tracepin\\Setup").SetValue(c.Value);
    const std::optional<String> why = idehost::FormCannotHold(hive, TRegistryFileForm::rffRegedit4);
    ASSERT_TRUE(why);
    EXPECT_NE(StringToUtf8(*why).find(std::string(c.Named) + " HKEY_CURRENT_USER\\Software\\Corvane\\Tracepin\\Setup"),
              std::string::npos)
        << StringToUtf8(*why);
    EXPECT_THROW(idehost::RegistryText(hive, TRegistryFileForm::rffRegedit4), idehost::ERegistryFileError);
    for (const TRegistryFileForm form : {TRegistryFileForm::rffUtf8, TRegistryFileForm::rffUtf16}) {
      EXPECT_FALSE(idehost::FormCannotHold(hive, form));
      TRegistryHive read;
      ParseRegistryText(idehost::RegistryText(hive, form), u"r.reg", read);
      EXPECT_TRUE(SameHive(read, hive));
    }
  }
  TRegistryHive key = SettingsHive();
  key.CreateKey(u"Software\\\u65E5");
  EXPECT_NE(StringToUtf8(*idehost::FormCannotHold(key, TRegistryFileForm::rffRegedit4)).find("the key "),
            std::string::npos);
}

TEST_F(RegistryFile, DamagedUtf16AndRegedit4FilesNameTheirLine) {
  const std::string body = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n";
  const std::string whole = RegeditUtf16(body);
  const struct {
    const char* Name;
    std::string Bytes;
    int Line;
    const char* Fragment;
  } cases[] = {
      {"cut inside a character", whole.substr(0, whole.size() - 1), 4, "ends inside a character (truncated?)"},
      {"REGEDIT4 after a UTF-8 byte order mark", "\xEF\xBB\xBFREGEDIT4\r\n\r\n", 1, "UTF-8 byte order mark"},
      {"UTF-16 with the old header", RegeditUtf16("REGEDIT4\n\n"), 1, "expected \"Windows Registry Editor Version 5.00\""},
      {"more after the old header", "REGEDIT40\r\n\r\n", 1, "expected \"REGEDIT4\""},
      {"no header", "[HKEY_CURRENT_USER\\A]\n", 1, "expected \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRegistryHive hive;
    const std::string error = RaisedMessage<EMalformedInput>([&] { ParseRegistryText(c.Bytes, u"r.reg", hive); });
    EXPECT_TRUE(error.starts_with("r.reg:" + std::to_string(c.Line) + ": ")) << error;
    EXPECT_NE(error.find(c.Fragment), std::string::npos) << error;
  }
}

// What the registry editor imports, each read to the hive it makes (shown in idehost's form).
TEST_F(RegistryFile, ImportsTheRegistryEditorsFormsAsItDoes) {
  constexpr std::string_view header = "Windows Registry Editor Version 5.00\n\n";
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Hive;  // below the header and the root's line
  } cases[] = {
      {"a key deleted with what lies below it, and values after the deletion passed over",
       std::string(header) + "[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n[HKEY_CURRENT_USER\\C]\n\"k\"=\"2\"\n"
           "[-HKEY_CURRENT_USER\\a]\n\"y\"=hex:01,\\\n  02\n",
       "[HKEY_CURRENT_USER\\C]\n\"k\"=\"2\"\n\n"},
      {"a deleted key that was never there, then made again",
       std::string(header) + "[-HKEY_CURRENT_USER\\A]\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n",
       "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\n"},
      {"a value and the default deleted",
       std::string(header) + "[HKEY_CURRENT_USER\\A]\n@=\"d\"\n\"x\"=\"1\"\n\"y\"=\"2\"\n\"X\"=-\n@= -\n",
       "[HKEY_CURRENT_USER\\A]\n\"y\"=\"2\"\n\n"},
      {"no line break after the last line",
       std::string(header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"",
       "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\n"},
      {"names alike over Unicode's upper case are one: the first's letter case, the last's data",
       std::string(header) + "[HKEY_CURRENT_USER\\\xC3\x84rger]\n\"\xC3\x9Cmlaut\"=\"1\"\n"
           "[hkey_current_user\\\xC3\xA4RGER]\n\"\xC3\xBCMLAUT\"=\"2\"\n\"\xCE\xA3\"=\"3\"\n\"\xCF\x83\"=\"4\"\n",
       "[HKEY_CURRENT_USER\\\xC3\x84rger]\n\"\xC3\x9Cmlaut\"=\"2\"\n\"\xCE\xA3\"=\"4\"\n\n"},
      {"a lone surrogate in a UTF-16 export's string",
       RegeditUtf16(std::string(header) + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"") + std::string("\x00\xDC\"\0\r\0\n\0", 8),
       "[HKEY_CURRENT_USER\\A]\n\"x\"=hex(1):00,dc,00,00\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRegistryHive hive;
    ParseRegistryText(c.Bytes, u"r.reg", hive);
    EXPECT_EQ(idehost::RegistryText(hive), std::string(header) + "[HKEY_CURRENT_USER]\n\n" + c.Hive);
  }
}

// The registry's limits, at them and one beyond: the file's line names what is too long.
TEST_F(RegistryFile, NamesBeyondTheRegistrysLimitsAreRefusedWithTheirLine) {
  const auto keyPath = [](size_t depth) {
    std::string path = "HKEY_CURRENT_USER";
    for (size_t i = 0; i < depth; ++i) path += "\\k";
    return path;
  };
  const struct {
    const char* Name;
    std::string Body;
    const char* Fault;  // none: read
  } cases[] = {
      {"value name of 16383", "[HKEY_CURRENT_USER\\A]\n\"" + std::string(16383, 'v') + "\"=\"1\"\n", nullptr},
      {"value name of 16384", "[HKEY_CURRENT_USER\\A]\n\"" + std::string(16384, 'v') + "\"=\"1\"\n",
       "r.reg:4: a value name of 16384 characters (the registry allows 16383)"},
      {"value name of 16384 characters in fewer units of UTF-8",
       "[HKEY_CURRENT_USER\\A]\n\"" + std::string(16383, 'v') + "\xC3\xA9\"=\"1\"\n",
       "r.reg:4: a value name of 16384 characters"},
      {"key name of 255", "[HKEY_CURRENT_USER\\" + std::string(255, 'k') + "]\n", nullptr},
      {"key name of 256", "[HKEY_CURRENT_USER\\A]\n[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n",
       "r.reg:4: a key name of 256 characters (the registry allows 255)"},
      {"deleting a key name of 256", "[-HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n",
       "r.reg:3: a key name of 256"},
      {"512 levels", "[" + keyPath(512) + "]\n", nullptr},
      {"513 levels", "[" + keyPath(513) + "]\n", "r.reg:3: a key 513 levels deep (the registry allows 512)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRegistryHive hive;
    const std::string error = RaisedMessage<EMalformedInput>(
        [&] { ParseRegistryText("Windows Registry Editor Version 5.00\n\n" + c.Body, u"r.reg", hive); });
    if (!c.Fault) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_TRUE(error.starts_with(c.Fault)) << error;
    }
  }
}

// The registry editor wraps hex data by the line's characters, a value name's among them.
TEST_F(RegistryFile, HexDataWrapsByCharactersWhateverTheNamesBytes) {
  const auto hexLines = [](const String& name) {
    TRegistryHive hive;
    hive.CreateKey(u"A").SetValue({name, REG_BINARY, std::vector<BYTE>(60, 0xAB)});
    const std::string text = idehost::RegistryText(hive);
    return text.substr(text.find("=hex:"));
  };
  EXPECT_EQ(hexLines(String(20, u'\u00E9')), hexLines(String(20, u'e')));
  EXPECT_EQ(hexLines(String(20, u'\u65E5')), hexLines(String(20, u'e')));
}

TEST_F(RegistryFile, TruncatedFilesAreDamaged) {
  const std::string whole = idehost::RegistryText(SettingsHive());
  const struct {
    std::string Text;
    int Line;
    bool KeepsSetup;  // the whole lines before the cut are read
    const char* Fragment;
  } cases[] = {
      {"", 1, false, "truncated"},
      {whole.substr(0, 20), 1, false, "expected \"Windows Registry Editor Version 5.00\""},
      {whole.substr(0, whole.find("\"Options\"=\"3") + 12), 13, true, "lacks its closing quote"},
      {"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\\\n", 4, false, "truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const fs::path file = folder_ / "registry.reg";
    WriteAll(file, c.Text);
    TRegistryHive hive;
    const std::string error = RaisedMessage<EMalformedInput>([&] { ReadRegistryFile(file, hive); });
    EXPECT_TRUE(error.starts_with(file.string() + ":" + std::to_string(c.Line) + ": ")) << error;
    EXPECT_NE(error.find(c.Fragment), std::string::npos) << error;
    EXPECT_EQ(hive.FindKey(u"Software\\Corvane\\Tracepin\\Setup") != nullptr, c.KeepsSetup);
  }
}

TEST_F(RegistryFile, MissingFileMayBeWrittenUnreadableMayNot) {
  TRegistryHive hive = SettingsHive();
  EXPECT_FALSE(ReadRegistryFile(folder_ / "none.reg", hive));
  EXPECT_TRUE(SameHive(hive, SettingsHive())) << "a missing file leaves the hive as it was";

  fs::create_directory(folder_ / "folder.reg");
  for (const fs::path& path : PathsOfOtherThanFiles(folder_ / "folder.reg")) {
    const std::string unreadable = RaisedMessage<EFileSystemError>([&] { ReadRegistryFile(path, hive); });
    EXPECT_TRUE(unreadable.starts_with(path.string() + ": cannot be read: ")) << path << ": " << unreadable;
  }
}

// A failed write keeps the old file whole and leaves no temporary file behind.
TEST_F(RegistryFile, FailedWriteLeavesTheTargetUnchanged) {
  const fs::path file = folder_ / "registry.reg";
  WriteRegistryFile(SettingsHive(u"31"), file);
  const std::string before = FileBytes(file);

  if (!TFileSizeLimit::Available()) GTEST_SKIP() << "no limit on file sizes to fail a write with";
  // The text is 4096 characters long, so writing it must pass the limit of 512 bytes. The limit is
  // kept to the inner block so that the checks after it run under normal conditions.
  TRegistryHive big = SettingsHive(String(4096, u'9'));
  {
    const TFileSizeLimit limit(512);
    EXPECT_THROW(WriteRegistryFile(big, file), idehost::ERegistryFileError);
  }

  EXPECT_EQ(FileBytes(file), before);
  EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"registry.reg"});
}

TEST_F(RegistryFile, FailedReplaceRaisesAndRemovesTheTemporaryFile) {
  const fs::path file = folder_ / "registry.reg";
  // A folder with something in it cannot be replaced by a file, so the write gets as far as
  // putting the temporary file in place and fails there.
  fs::create_directories(file / "occupied");
  try {
    WriteRegistryFile(SettingsHive(), file);
    FAIL() << "wrote over a folder";
  } catch (const idehost::ERegistryFileError& error) {
    EXPECT_NE(error.Message().find(Utf8ToString(file.string())), String::npos);
  }
  EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"registry.reg"});
  EXPECT_TRUE(fs::is_directory(file / "occupied"));

  WriteAll(folder_ / "plain", "x");
  EXPECT_THROW(WriteRegistryFile(SettingsHive(), folder_ / "plain" / "registry.reg"),
               idehost::ERegistryFileError);
}

TEST_F(RegistryFile, AHiveBehindALinkIsWrittenWhereTheLinkPoints) {
  if (!Win32StandIn) GTEST_SKIP() << "POSIX symbolic links";
  fs::create_directory(folder_ / "real");
  const fs::path target = folder_ / "real" / "registry.reg", link = folder_ / "link.reg";
  WriteAll(target, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER]\n\n");
  fs::create_symlink(fs::path("real") / "registry.reg", link);
  WriteRegistryFile(SettingsHive(), link);
  EXPECT_TRUE(fs::is_symlink(link));
  TRegistryHive read;
  ASSERT_TRUE(ReadRegistryFile(target, read));
  EXPECT_TRUE(SameHive(read, SettingsHive()));
}

TEST_F(RegistryFile, RewriteKeepsTheFilePermissions) {
  if (!Win32StandIn) GTEST_SKIP() << "POSIX permission bits; Windows files have access lists";
  const fs::path file = folder_ / "registry.reg";
  WriteRegistryFile(SettingsHive(), file);
  // A new hive file is open to its owner alone. Later writes replace the file with a new one, so
  // the group's read permission set here would be lost unless the writer carried it over.
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteRegistryFile(SettingsHive(u"5"), file);
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Two hosts saving one hive: a reader sees one writer's whole file or the other's, never a mix.
TEST_F(RegistryFile, ConcurrentWritersNeverLeaveAHalfWrittenFile) {
  const fs::path file = folder_ / "registry.reg";
  const TRegistryHive first = SettingsHive(String(3000, u'1'));
  const TRegistryHive second = SettingsHive(String(5000, u'2'));
  WriteRegistryFile(first, file);
  std::atomic<bool> failed = false;
  const auto writer = [&](const TRegistryHive& hive) {
    for (int i = 0; i < 100; ++i) try {
        WriteRegistryFile(hive, file);
      } catch (const Exception&) {
        failed = true;
      }
  };
  std::thread a(writer, std::cref(first));
  std::thread b(writer, std::cref(second));
  for (int i = 0; i < 200; ++i) {
    TRegistryHive read;
    // No ASSERT here, and nothing raised: leaving would leave the writers running.
    EXPECT_EQ(RaisedMessage<Exception>([&] { EXPECT_TRUE(ReadRegistryFile(file, read)); }), "");
    EXPECT_TRUE(SameHive(read, first) || SameHive(read, second));
  }
  a.join();
  b.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"registry.reg"});
}

// Two idehost processes, each rewriting one hive file again and again as a registry editor
// would: every read between the writes finds one writer's whole file.
TEST_F(RegistryFile, TwoHostsWritingOneHiveLeaveOneWholeFile) {
  const fs::path hive = folder_ / "registry.reg";
  const fs::path idehost = fs::absolute(fs::path(TRACEPIN_PLUGIN_PATH).parent_path() /
                                        ("idehost" + std::string(TRACEPIN_EXECUTABLE_SUFFIX)));
  const auto script = [&](char owner) {
    const fs::path file = folder_ / (std::string(1, owner) + ".script");
    std::ofstream out(file);
    out << "shutdown\n";
    for (int i = 0; i < 100; ++i) out << "regedit Software\\Race Owner " << std::string(4000, owner) << "\n";
    return file;
  };
  const fs::path first = script('A'), second = script('B');
  const auto command = [&](const fs::path& script) {
    return "\"" + idehost.string() + "\" --registry \"" + hive.string() + "\" \"" + script.string() + "\"";
  };
  FILE* a = StartCommand(command(first));
  FILE* b = StartCommand(command(second));
  ASSERT_TRUE(a && b);
  // Their output is taken as it comes, so neither waits on a full pipe while the hive is read.
  std::string outputA, outputB;
  int statusA = -1, statusB = -1;
  std::atomic<int> running{2};
  const auto take = [&](FILE* pipe, std::string& output, int& status) {
    output = CommandOutput(pipe, &status);
    --running;
  };
  std::thread takeA(take, a, std::ref(outputA), std::ref(statusA));
  std::thread takeB(take, b, std::ref(outputB), std::ref(statusB));
  size_t wholeReads = 0;
  while (running > 0) {
    TRegistryHive read;
    bool found = false;
    const std::string error = RaisedMessage<Exception>([&] { found = ReadRegistryFile(hive, read); });
    if (!found && error.empty()) continue;  // before the first write
    // Windows may refuse to open a file while it is being replaced; what is read is whole.
    if (!Win32StandIn && error.find(": cannot be read: ") != std::string::npos) continue;
    EXPECT_EQ(error, "");
    ++wholeReads;
  }
  takeA.join();
  takeB.join();
  EXPECT_GT(wholeReads, 0u) << "no read came between the writes";
  EXPECT_EQ(statusA, 0);
  EXPECT_EQ(statusB, 0);
  for (const std::string* output : {&outputA, &outputB}) {
    size_t edits = 0;
    for (size_t at = output->find("\nregedit "); at != std::string::npos;
         at = output->find("\nregedit ", at + 1))
      ++edits;
    EXPECT_EQ(edits, 100u);                                              // every write went through
    EXPECT_EQ(output->find("registry "), std::string::npos) << *output;  // no damaged hive seen
  }
  TRegistryHive last;
  ASSERT_TRUE(ReadRegistryFile(hive, last));
  const TRegistryValue* owner =
      last.FindKey(u"Software\\Race") ? last.FindKey(u"Software\\Race")->FindValue(u"Owner") : nullptr;
  ASSERT_NE(owner, nullptr);
  const String text(reinterpret_cast<const char16_t*>(owner->Data.data()));
  EXPECT_TRUE(text == String(4000, u'A') || text == String(4000, u'B'));
  // The hive, its lock file and the two scripts, no temporary file.
  EXPECT_EQ(FolderEntries().size(), 4u);
  EXPECT_TRUE(fs::exists(folder_ / "registry.reg.lock"));
}

TEST(RegistryFileLocation, FollowsXdgConfigHomeElseHome) {
  if (!Win32StandIn) GTEST_SKIP() << "the XDG folders are not Windows'";
  // The value is copied because the pointer from getenv may become invalid once the environment is
  // changed. No value means unset, which is kept apart from set but empty.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    SetEnvironment(name, value);
  };
  const auto xdg = saved("XDG_CONFIG_HOME");
  const auto home = saved("HOME");
  // An empty or relative XDG_CONFIG_HOME is treated as unset, so the .config folder under HOME is
  // used.
  const struct {
    const char* Xdg;  // null: unset
    const char* Expected;
  } cases[] = {
      {"/xdg/config", "/xdg/config/idehost/registry.reg"},
      {nullptr, "/home/dev/.config/idehost/registry.reg"},
      {"", "/home/dev/.config/idehost/registry.reg"},
      {"relative/config", "/home/dev/.config/idehost/registry.reg"},
  };
  SetEnvironment("HOME", "/home/dev");
  for (const auto& c : cases) {
    restore("XDG_CONFIG_HOME", c.Xdg ? std::optional<std::string>(c.Xdg) : std::nullopt);
    // This is an expectation rather than an assertion because leaving early would skip the two
    // restores at the end, and later tests in this process would run with the changed variables.
    EXPECT_EQ(idehost::DefaultRegistryFile(), fs::path(c.Expected)) << (c.Xdg ? c.Xdg : "(unset)");
  }
  restore("XDG_CONFIG_HOME", xdg);
  restore("HOME", home);
}

TEST(RegistryFileLocation, IsInTheRoamingApplicationDataOnWindows) {
  if (Win32StandIn) GTEST_SKIP() << "Windows' folder of application data";
  const char* appData = std::getenv("APPDATA");
  ASSERT_NE(appData, nullptr);
  EXPECT_EQ(idehost::DefaultRegistryFile(), fs::path(appData) / "idehost" / "registry.reg");
}

}  // namespace
