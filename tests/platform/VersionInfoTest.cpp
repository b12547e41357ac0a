#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/winapi/Windows.h"
#include "tests/support/ResourceImageWriters.h"
#include "tests/support/TempFiles.h"

using namespace test_images;

namespace {

const String PluginPath = Utf8ToString(TRACEPIN_PLUGIN_PATH);

// The whole version block of a file; empty when it has none.
std::vector<BYTE> VersionBlockOf(const String& path) {
  // Starts at 1 so that the check below proves the call itself set it to 0.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeW(WideText(path.c_str()), &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  // A size of 0 means no version information; the second call is then skipped and the empty block
  // is the answer.
  if (size) {
    EXPECT_EQ(GetFileVersionInfoW(WideText(path.c_str()), handle, size, block.data()), TRUE);
  }
  return block;
}

String QueryText(const std::vector<BYTE>& block, const String& path) {
  void* value = nullptr;
  UINT length = 0;
  // The marker lets a failed lookup be compared like any other text. On success the value is read
  // up to its terminating zero, and length is not used.
  if (!VerQueryValueW(block.data(), WideText(path.c_str()), &value, &length)) return u"<none>";
  return FromWide(static_cast<const WCHAR*>(value));
}

// The result points into block and is valid only as long as the block is; null means that the root
// holds no usable fixed information.
const VS_FIXEDFILEINFO* QueryFixed(const std::vector<BYTE>& block) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), WideText(u"\\"), &value, &length)) return nullptr;
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  return static_cast<const VS_FIXEDFILEINFO*>(value);
}

// A temporary ELF file carrying a .res with just this version block: the stand-in's form.
class VersionInfoFile : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping here keeps the test body from running, but TearDown still runs; removing a file
    // that was never written is no error there.
    if (!Win32StandIn) GTEST_SKIP() << "Windows reads version information from PE files, not ELF ones";
  }
  String Write(const Bytes& versionBlock) {
    Bytes res = ResFile();
    // Resource type 16 is RT_VERSION and 0x0409 is US English.
    PutResource(res, Id{16, {}}, Id{1, {}}, 0x0409, versionBlock);
    // Each call writes to the same path, so a block must be read before the next one is written,
    // as the loops below do.
    WriteFile(path_, ElfFile({{".rsrc", res}}));
    return Utf8ToString(path_);
  }
  void TearDown() override { std::filesystem::remove(path_); }

  const std::string path_ = UniqueTempPath("version_info_test.so");
};

TEST(VersionInfo, PluginLibraryCarriesItsVersion) {
  const std::vector<BYTE> block = VersionBlockOf(PluginPath);
  ASSERT_FALSE(block.empty());
  const VS_FIXEDFILEINFO* fixed = QueryFixed(block);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD numbers[] = {TRACEPIN_VERSION_NUMBERS};
  const DWORD high = numbers[0] << 16 | numbers[1], low = numbers[2] << 16 | numbers[3];
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, 4u);
  EXPECT_EQ(fixed->dwFileType, 1u);
  EXPECT_EQ(fixed->dwFileSubtype, 0u);
}

TEST(VersionInfo, PluginLibraryStrings) {
  const std::vector<BYTE> block = VersionBlockOf(PluginPath);
  const String description =
      u"Tracepin: RAD Studio IDE plug-in to allow quick setting of a breakpoint to send debugging "
      u"information to "
      u"CodeSite";
  const std::pair<String, String> expected[] = {
      {u"FileDescription", description},    {u"FileVersion", u"" TRACEPIN_VERSION},
      {u"InternalName", u"Tracepin"},       {u"OriginalFilename", u"Tracepin"},
      {u"ProductName", u"Tracepin"},        {u"ProductVersion", u"" TRACEPIN_VERSION_MAJOR_MINOR},
      {u"Comments", description},           {u"CompanyName", u"Corvane Labs"},
      {u"LegalCopyright", u"Corvane Labs"}, {u"LegalTrademarks", u"Corvane Labs"}};
  for (const auto& [name, text] : expected)
    EXPECT_EQ(QueryText(block, u"\\StringFileInfo\\040904E4\\" + name), text) << StringToUtf8(name);
  EXPECT_EQ(QueryText(block, u"\\stringfileinfo\\040904e4\\productname"), u"Tracepin");
  EXPECT_EQ(QueryText(block, u"\\StringFileInfo\\040904E4\\NoSuchValue"), u"<none>");
  EXPECT_EQ(QueryText(block, u"\\StringFileInfo\\04090000\\ProductName"), u"<none>");

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), WideText(u"\\VarFileInfo\\Translation"), &value, &length));
  ASSERT_EQ(length, 4u);
  const auto* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04E4);
}

TEST(VersionInfo, FilesWithoutVersionGiveZero) {
  const std::string bin = std::filesystem::path(TRACEPIN_PLUGIN_PATH).parent_path().string();
  const std::string textFile = UniqueTempPath("version_info_plain.txt");
  WriteFile(textFile, Bytes{'n', 'o', 'n', 'e'});
  // An executable without version information, a text file, a path that does not exist and a
  // directory must all give the same answer. The null handle pointer is allowed.
  for (const std::string& path :
       {bin + "/idehost" + TRACEPIN_EXECUTABLE_SUFFIX, textFile, bin + "/no-such-file", bin}) {
    const String name = Utf8ToString(path);
    EXPECT_EQ(GetFileVersionInfoSizeW(WideText(name.c_str()), nullptr), 0u) << path;
    BYTE block[64];
    EXPECT_EQ(GetFileVersionInfoW(WideText(name.c_str()), 0, sizeof block, block), FALSE) << path;
  }
  std::filesystem::remove(textFile);
  EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, nullptr), 0u);
}

TEST_F(VersionInfoFile, ShowsTheVersionItCarries) {
  const String path = Write(VersionBlock(FixedFileInfo(2, 3, 65535, 7), u"Other"));
  const std::vector<BYTE> block = VersionBlockOf(path);
  const VS_FIXEDFILEINFO* fixed = QueryFixed(block);
  ASSERT_NE(fixed, nullptr);
  // 2 and 3 pack to 0x00020003, 65535 and 7 to 0xFFFF0007; the largest release number must not
  // spill into its neighbour or turn negative.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020003u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0xFFFF0007u);
  EXPECT_EQ(QueryText(block, u"\\StringFileInfo\\040904E4\\ProductName"), u"Other");
}

TEST_F(VersionInfoFile, CopiesNoMoreThanAsked) {
  const String path = Write(VersionBlock(FixedFileInfo(2, 3, 4, 5), u"Other"));
  const DWORD size = GetFileVersionInfoSizeW(WideText(path.c_str()), nullptr);
  // The filler shows which bytes the call wrote. The buffer is larger than the block, so only the
  // size passed to the call can limit the copy.
  std::vector<BYTE> block(size + 8, 0xEE);
  ASSERT_TRUE(GetFileVersionInfoW(WideText(path.c_str()), 0, 6, block.data()));
  // Six bytes are the three WORDs of the root's header. Byte 6 would be the first of its key, so
  // the filler must still be there.
  EXPECT_EQ(block[6], 0xEE);
}

// A buffer shorter than the block holds its first bytes; a query reads no further than those.
TEST_F(VersionInfoFile, QueriesStayInsideAShortCopy) {
  const String path = Write(VersionBlock(FixedFileInfo(2, 3, 4, 5), u"Other"));
  const DWORD size = GetFileVersionInfoSizeW(WideText(path.c_str()), nullptr);
  // The root's key ends at 40, its fixed information at 92, where its children begin.
  const struct {
    // The header takes 6 bytes and the key with its zero 32, which makes 38, padded to 40; 52
    // bytes of fixed information then end at 92. So 60 cuts the fixed information and 92 just
    // completes it, while even two bytes less than the whole hide the product name.
    DWORD Copied;
    bool HasFixed;
    String ProductName;
  } cases[] = {{2, false, u"<none>"}, {6, false, u"<none>"},  {60, false, u"<none>"},
               {92, true, u"<none>"}, {100, true, u"<none>"}, {size - 2, true, u"<none>"},
               {size, true, u"Other"}};
  for (const auto& c : cases) {
    // Exactly the bytes asked for, so a read past them is a read past the allocation.
    std::vector<BYTE> block(c.Copied);
    // A short buffer is no failure: the call succeeds and fills what there is.
    ASSERT_TRUE(GetFileVersionInfoW(WideText(path.c_str()), 0, c.Copied, block.data())) << c.Copied;
    EXPECT_EQ(QueryFixed(block) != nullptr, c.HasFixed) << c.Copied;
    EXPECT_EQ(QueryText(block, u"\\StringFileInfo\\040904E4\\ProductName"), c.ProductName) << c.Copied;
  }
  // Too small to hold even the root's length.
  BYTE one = 0xEE;
  EXPECT_FALSE(GetFileVersionInfoW(WideText(path.c_str()), 0, 1, &one));
}

// Damages one property at a time in a block that is otherwise well formed. The signature is off by
// one, the root key ends in the digit 0 instead of the letter O, and the fixed part has 20 bytes
// where 52 are needed.
TEST_F(VersionInfoFile, MalformedBlocksGiveNoFixedInfo) {
  const struct {
    const char* What;
    Bytes Block;
  } cases[] = {
      {"wrong signature", VersionBlock(FixedFileInfo(1, 2, 3, 4, 0xFEEF04BC), u"X")},
      {"wrong root key", VersionBlock(FixedFileInfo(1, 2, 3, 4), u"X", u"VS_VERSION_INF0")},
      {"fixed part too short", VersionBlock(Bytes(20, 0), u"X")},
  };
  for (const auto& c : cases) {
    const std::vector<BYTE> block = VersionBlockOf(Write(c.Block));
    // The file still reports a block; only the query may reject it.
    ASSERT_FALSE(block.empty()) << c.What;
    EXPECT_EQ(QueryFixed(block), nullptr) << c.What;
  }

  // A root whose length leaves out its own value.
  Bytes cut = VersionBlock(FixedFileInfo(1, 2, 3, 4), u"X");
  // Overwrites the root's 2-byte length with 40, the offset at which its value begins, so the
  // value lies outside the root.
  PutAt(cut, 0, 40, 2);
  // The temporary block lives until the end of the full expression, long enough for a comparison
  // with null.
  EXPECT_EQ(QueryFixed(VersionBlockOf(Write(cut))), nullptr);
  // A root longer than the resource that carries it: no version information at all.
  Bytes longRoot = VersionBlock(FixedFileInfo(1, 2, 3, 4), u"X");
  PutAt(longRoot, 0, longRoot.size() + 4, 2);
  EXPECT_EQ(GetFileVersionInfoSizeW(WideText(Write(longRoot).c_str()), nullptr), 0u);
  // A child whose length runs past its parent.
  Bytes child = VersionBlock(FixedFileInfo(1, 2, 3, 4), u"X");
  // Offset 92 is the length of the first child; 0xFFF0 is 65520, far beyond the end of the block.
  PutAt(child, 92, 0xFFF0, 2);
  EXPECT_EQ(QueryText(VersionBlockOf(Write(child)), u"\\StringFileInfo\\040904E4\\ProductName"), u"<none>");
}

}  // namespace
