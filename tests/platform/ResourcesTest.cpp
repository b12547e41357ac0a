#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platformhost/LiveObjects.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/ModuleFile.h"
#include "platform/win32/ResourceFile.h"
#include "platform/win32/SysInit.h"
#include "tests/support/PlatformSupport.h"
#include "tests/support/ResourceImageWriters.h"
#include "tests/support/TempFiles.h"

// The stand-in's binaries carry their resources in an ELF section; Windows's build has no
// ELF reader.
#ifndef _WIN32
#include "platform/win32/posix/ElfSections.h"
#endif

using namespace test_images;

namespace {

#ifndef _WIN32
// Empty when the file is missing, is a folder or is no ELF file, as ReadsFilesAndRefusesOthers
// checks.
std::optional<std::vector<BYTE>> ResourceSectionOf(const std::string& path) {
  return ReadElfSection(TFileByteSource(path), ResourceSectionName);
}
#endif

// A missing string has length 0 and gives an empty String. The buffer holds 63 characters and the
// null, so longer text would be cut.
String LoadString(UINT id) {
  WCHAR buffer[64];
  const int length = LoadStringW(HInstance(), id, buffer, 64);
  return FromWide(buffer, static_cast<size_t>(length));
}

struct BitmapCase {
  const char16_t* Name;
  LONG Size;
  bool RedCross;
};
// GoogleTest finds this by argument type and prints the picture's name for a failing case; without
// it the parameter would be shown as raw bytes.
void PrintTo(const BitmapCase& Case, std::ostream* Out) {
  *Out << StringToUtf8(Case.Name);
}

class ResourcesBitmap : public testing::TestWithParam<BitmapCase> {};

TEST_P(ResourcesBitmap, LoadsAsA24BitPictureOnLime) {
  const BitmapCase& c = GetParam();
  // The rise by one is checked only where bitmaps are counted. The comparison after the delete
  // holds either way, as a count that never moves also equals the starting one.
  const bool counted = BitmapsAreCounted();
  const size_t before = LiveBitmapCount();
  const HBITMAP bitmap = LoadBitmapW(HInstance(), WideText(c.Name));
  ASSERT_NE(bitmap, nullptr);
  if (counted) {
    EXPECT_EQ(LiveBitmapCount(), before + 1);
  }

  BITMAP info{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, c.Size);
  EXPECT_EQ(info.bmHeight, c.Size);
  // Windows makes a bitmap of the display's depth from the resource's 24 bits.
  if (Win32StandIn) {
    EXPECT_EQ(info.bmBitsPixel, 24);
  } else {
    EXPECT_GE(info.bmBitsPixel, 24);
  }
  EXPECT_EQ(info.bmPlanes, 1);

  const std::optional<TGdiImage> image = GetBitmapImage(bitmap);
  ASSERT_TRUE(image);
  // Three corners must show the lime background. A picture decoded with its rows or colour bytes
  // in the wrong order is caught by the colour tests below only if the colours change, so the
  // corners do not prove orientation.
  for (auto [x, y] : {std::pair{0, 0}, {c.Size - 1, 0}, {0, c.Size - 1}})
    EXPECT_EQ(image->Pixel(x, y), RGB(0, 255, 0));
  const auto has = [&](auto test) { return std::any_of(image->Pixels.begin(), image->Pixels.end(), test); };
  // A COLORREF keeps red in the low byte, green in the next and blue above them, so pure red is
  // 0x0000FF.
  const auto red = [](COLORREF c) { return (c & 0xFF) > 180 && ((c >> 8) & 0xFF) < 60 && (c >> 16) < 60; };
  const auto yellow = [](COLORREF c) {
    return (c & 0xFF) > 200 && ((c >> 8) & 0xFF) > 150 && (c >> 16) < 60;
  };
  const auto darkBlue = [](COLORREF c) {
    return (c >> 16) > 90 && (c & 0xFF) < 60 && ((c >> 8) & 0xFF) < 60;
  };
  EXPECT_TRUE(has(yellow));
  EXPECT_TRUE(has(darkBlue));
  // Checked in both directions: the menu picture must contain red and the two splash pictures must
  // not.
  EXPECT_EQ(has(red), c.RedCross);

  EXPECT_EQ(DeleteObject(bitmap), TRUE);
  EXPECT_EQ(LiveBitmapCount(), before);
  // The handle is dead after the first delete, so a second delete and a query must both fail and
  // not reach a freed object.
  EXPECT_EQ(DeleteObject(bitmap), FALSE);
  EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), 0);
}

INSTANTIATE_TEST_SUITE_P(Resources, ResourcesBitmap,
                         testing::Values(BitmapCase{u"TRPNMenuBitMap16x16", 16, true},
                                         BitmapCase{u"TRPNSplashScreenBitMap24x24", 24, false},
                                         BitmapCase{u"TRPNSplashScreenBitMap48x48", 48, false}));

TEST(Resources, BitmapIntoTBitmap) {
  TBitmap bitmap;
  // The name is all lower case here, while the resource is listed in mixed case.
  bitmap.LoadFromResourceName(HInstance(), u"trpnmenubitmap16x16");
  EXPECT_EQ(bitmap.Width(), 16);
  EXPECT_EQ(bitmap.Height(), 16);
  EXPECT_EQ(bitmap.BitsPerPixel(), 24);
  EXPECT_EQ(bitmap.Pixel(15, 15), clLime);
  EXPECT_THROW(bitmap.LoadFromResourceName(HInstance(), u"NoSuchBitmap"), EResNotFound);
  EXPECT_EQ(bitmap.Width(), 16);  // a failed load keeps the picture
}

TEST(Resources, MissingBitmapGivesNullAndNoObject) {
  const size_t before = LiveBitmapCount();
  EXPECT_EQ(LoadBitmapW(HInstance(), WideText(u"NoSuchBitmap")), nullptr);
  // A resource of another kind is no bitmap either.
  EXPECT_EQ(LoadBitmapW(HInstance(), WideText(u"TFRAMETRPNOPTIONS")), nullptr);
  EXPECT_EQ(LiveBitmapCount(), before);
}

TEST(Resources, FindsByOrdinalByNameAndIgnoresLetterCase) {
  for (const char16_t* name : {u"TFRAMETRPNOPTIONS", u"tFrameTrpnOptions"}) {
    const HRSRC info = FindResourceW(HInstance(), WideText(name), RT_RCDATA);
    ASSERT_NE(info, nullptr);
    const auto* text = static_cast<const char*>(LockResource(LoadResource(HInstance(), info)));
    // The length comes from SizeofResource, because resource data need not end in a null.
    const std::string form(text, SizeofResource(HInstance(), info));
    // rfind with position 0 can match only at the start, so this tests the prefix without
    // searching the whole form.
    EXPECT_EQ(form.rfind("object frameTRPNOptions: TframeTRPNOptions\n", 0), 0u);
  }
  EXPECT_NE(FindResourceW(HInstance(), MAKEINTRESOURCEW(1), RT_VERSION), nullptr);
  // "#1" as text means the same as the ordinal 1.
  EXPECT_NE(FindResourceW(HInstance(), WideText(u"#1"), RT_VERSION), nullptr);
  EXPECT_EQ(FindResourceW(HInstance(), MAKEINTRESOURCEW(2), RT_VERSION), nullptr);
  EXPECT_EQ(FindResourceW(HInstance(), WideText(u"TFRAMETRPNOPTIONS"), RT_BITMAP), nullptr);
  EXPECT_EQ(LoadResource(HInstance(), nullptr), nullptr);
  EXPECT_EQ(SizeofResource(HInstance(), nullptr), 0u);
}

TEST(Resources, FormResourceHoldsTheFrameLayoutInOrder) {
  const HRSRC info = FindResourceW(HInstance(), WideText(u"TFRAMETRPNOPTIONS"), RT_RCDATA);
  ASSERT_NE(info, nullptr);
  const std::string form(static_cast<const char*>(LockResource(LoadResource(HInstance(), info))),
                         SizeofResource(HInstance(), info));
  // Each search starts at the previous hit, so the lines must appear in this order, though others
  // may stand between them. The quote before Options in "Caption = 'Options'" keeps it from
  // matching the 'Tracepin Options' caption.
  size_t at = 0;
  for (const char* line : {"object frameTRPNOptions: TframeTRPNOptions", "object lblCodeSiteMsg: TLabel",
                           "Caption = 'Code Site Message (include at least 1 %s)'", "Font.Style = [fsBold]",
                           "object lblCodeSiteOptions: TLabel", "Caption = 'Tracepin Options'",
                           "object lvOptions: TListView", "Caption = 'Options'", "OnChange = lvOptionsChange",
                           "object edtCodeSiteMsg: TEdit", "TabOrder = 1"}) {
    at = form.find(line, at);
    ASSERT_NE(at, std::string::npos) << line;
  }
}

#ifndef _WIN32
TEST(Resources, CarriesEachKindInItsLanguage) {
  // Reads the section straight from the plug-in's file, without loading the plug-in, because the
  // language of an entry is checked on the parsed records.
  const std::optional<std::vector<BYTE>> section = ResourceSectionOf(TRACEPIN_PLUGIN_PATH);
  ASSERT_TRUE(section);
  const TResourceFile resources(std::move(*section));
  // Strings are stored in blocks of 16, and block id / 16 + 1 holds a string: 65520 / 16 + 1 =
  // 4096, which covers 65520 to 65535.
  const struct {
    LPCWSTR Type;
    LPCWSTR Name;
    WORD Language;
  } expected[] = {{RT_BITMAP, WideText(u"TRPNMenuBitMap16x16"), 0x0809},
                  {RT_BITMAP, WideText(u"TRPNSplashScreenBitMap24x24"), 0x0809},
                  {RT_BITMAP, WideText(u"TRPNSplashScreenBitMap48x48"), 0x0809},
                  {RT_STRING, MAKEINTRESOURCEW(65520 / 16 + 1), 0x0000},
                  {RT_RCDATA, WideText(u"TFRAMETRPNOPTIONS"), 0x0000},
                  {RT_VERSION, MAKEINTRESOURCEW(1), 0x0409}};
  for (const auto& e : expected) {
    const TResourceEntry* entry = resources.Find(e.Type, e.Name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->LanguageId, e.Language);
  }
  // The count makes the list complete: a resource added to the plug-in must be added here too.
  EXPECT_EQ(resources.Entries().size(), std::size(expected));
}
#endif

TEST(Resources, StringTableEntries) {
  EXPECT_EQ(LoadString(65520), u" abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(LoadString(65521), u"Tracepin %d.%d%s for %s");
  EXPECT_EQ(LoadString(65522), u"Version %d.%d.%d.%d");
  EXPECT_EQ(LoadString(65523), u"");  // same block, no string
  // String 100 would be in block 100 / 16 + 1 = 7, which does not exist. Both kinds of absence
  // read as empty.
  EXPECT_EQ(LoadString(100), u"");    // no such block
}

TEST(Resources, LoadStringBufferSizes) {
  WCHAR buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
  // The size counts the null, so 5 leaves room for the four characters "Trac", and the result is
  // the number copied without the null.
  EXPECT_EQ(LoadStringW(HInstance(), 65521, buffer, 5), 4);
  EXPECT_EQ(FromWide(buffer), u"Trac");
  EXPECT_EQ(LoadStringW(HInstance(), 65521, buffer, 1), 0);
  // The stand-in empties a buffer of one character; Wine leaves it as it was.
  if (Win32StandIn) {
    EXPECT_EQ(buffer[0], 0);
  }
  EXPECT_EQ(LoadStringW(HInstance(), 65521, nullptr, 5), 0);

  // No room at all asks for a read-only pointer to the unterminated text.
  LPCWSTR text = nullptr;
  // With size 0 the buffer argument is taken as the address of a pointer, hence the cast. The
  // result is the full length, one space and 26 letters.
  EXPECT_EQ(LoadStringW(HInstance(), 65520, reinterpret_cast<LPWSTR>(&text), 0), 27);
  ASSERT_NE(text, nullptr);
  // The length has to be passed along, since the text in the string table has no null after it.
  EXPECT_EQ(FromWide(text, 27), u" abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(LoadStringW(HInstance(), 99, reinterpret_cast<LPWSTR>(&text), 0), 0);
  // For a missing string the stand-in clears the pointer; Wine leaves it as it was.
  if (Win32StandIn) {
    EXPECT_EQ(text, nullptr);
  }
}

TEST(Resources, ModuleFileNameOfExecutableAndLibrary) {
  namespace fs = std::filesystem;
  const fs::path platformFile(TRACEPIN_PLATFORM_PATH);
  const fs::path exeFile =
      platformFile.parent_path() / ("tracepin_tests" + std::string(TRACEPIN_EXECUTABLE_SUFFIX));
  const auto fileOf = [](HMODULE module) -> std::optional<fs::path> {
    WCHAR name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, name, MAX_PATH);
    // The reported length must agree with the terminated text, so a wrong count or a cut name
    // counts as a failure.
    if (length == 0 || length != FromWide(name).size()) return std::nullopt;
    return fs::path(FromWide(name, length));
  };
  // The tests and their resources are linked into the executable, so its own instance and the null
  // module must name the same file.
  for (HMODULE module : {HInstance(), static_cast<HMODULE>(nullptr)}) {
    const std::optional<fs::path> file = fileOf(module);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->is_absolute()) << file->string();
    EXPECT_TRUE(fs::equivalent(*file, exeFile)) << file->string();
  }

  // The platform library, beside the plug-in, carries no resources of its own.
  // TObject's class information is a static of the platform, wherever the test reads it.
  const HMODULE platform = ModuleFromAddress(TObject::StaticClass());
  // If both were the same module, the lookups below could not tell whether a search stays inside
  // the module it is given.
  ASSERT_NE(platform, HInstance());
  const std::optional<fs::path> file = fileOf(platform);
  ASSERT_TRUE(file);
  EXPECT_TRUE(fs::equivalent(*file, platformFile)) << file->string();
  // The same name is found in the executable on the next line, so the miss shows that the search
  // does not go on to other modules.
  EXPECT_EQ(FindResourceW(platform, WideText(u"TRPNMenuBitMap16x16"), RT_BITMAP), nullptr);
  EXPECT_NE(FindResourceW(HInstance(), WideText(u"TRPNMenuBitMap16x16"), RT_BITMAP), nullptr);
}

TEST(Resources, ModuleFileNameTruncatesAsWin32) {
  WCHAR full[MAX_PATH];
  const DWORD length = GetModuleFileNameW(HInstance(), full, MAX_PATH);
  // Guarantees that the case with size 5 really cuts the name.
  ASSERT_GT(length, 4u);
  // A name that fits returns its length. A cut one returns the buffer size and keeps one character
  // less: size 5 gives 5 with 4 characters kept, and a size equal to the length is already too
  // small by the null.
  const struct {
    DWORD Size;
    DWORD Result;
    size_t Kept;
  } cases[] = {{length + 1, length, length}, {length, length, length - 1}, {5, 5, 4}, {1, 1, 0}};
  for (const auto& c : cases) {
    WCHAR name[MAX_PATH];
    // The filler is not zero, so a missing end mark shows up in the check of name[c.Kept].
    std::fill(std::begin(name), std::end(name), u'#');
    EXPECT_EQ(GetModuleFileNameW(HInstance(), name, c.Size), c.Result) << c.Size;
    EXPECT_EQ(FromWide(name, c.Kept), FromWide(full, c.Kept)) << c.Size;
    // The stand-in ends a cut name, as Windows has since Vista; Wine leaves it unended.
    if (Win32StandIn) {
      EXPECT_EQ(name[c.Kept], 0) << c.Size;
    }
  }
  EXPECT_EQ(GetModuleFileNameW(HInstance(), full, 0), 0u);
  // An address inside a module is no module handle.
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(reinterpret_cast<char*>(HInstance()) + 16), full,
                               MAX_PATH),
            0u);
}

// ---------------------------------------------------------------------------
// The .res reader on damaged input.

Bytes SampleRes(size_t* secondRecord = nullptr) {
  // Two records cover both ways to name things: an ordinal type with a text name, then a text type
  // with an ordinal name.
  Bytes res = ResFile();
  PutResource(res, Id{10, {}}, Id{0, u"FIRST"}, 0x0409, {1, 2, 3});
  // The offset of the second record lets the damage test patch that record's fields directly.
  if (secondRecord) *secondRecord = res.size();
  PutResource(res, Id{0, u"CUSTOM"}, Id{7, {}}, 0, Bytes(40, 0xAB));
  return res;
}

TEST(ResourcesFile, ReadsRecordsOfOrdinalsAndNames) {
  const TResourceFile file(SampleRes());
  ASSERT_EQ(file.Entries().size(), 2u);
  const TResourceEntry* first = file.Find(RT_RCDATA, WideText(u"first"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->LanguageId, 0x0409);
  EXPECT_EQ(Bytes(first->Data.begin(), first->Data.end()), (Bytes{1, 2, 3}));
  const TResourceEntry* second = file.Find(WideText(u"Custom"), MAKEINTRESOURCEW(7));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Data.size(), 40u);
  EXPECT_EQ(file.Find(WideText(u"CUSTOM"), WideText(u"#8")), nullptr);
}

// The damage is always in the second record, yet the expected list is empty: one bad record also
// discards the good one before it.
TEST(ResourcesFile, DamagedRecordsGiveNoResources) {
  size_t second = 0;
  SampleRes(&second);
  const size_t typeEnd = second + 8 + 12;  // the NUL after "CUSTOM"
  // A record starts with its data size, then its header size. The second one has 40 data bytes at
  // the very end, so 41 is one too many. Its header takes 44 bytes: 46 is no multiple of four, and
  // 40 cuts into the fixed fields. Overwriting the null after "CUSTOM" makes the type read on into
  // what follows.
  const struct {
    const char* What;
    size_t At;
    uint64_t Value;
    int Size;
  } damage[] = {
      {"data past the end", second, 41, 4},
      {"header past the end", second + 4, 0x10000, 4},
      {"header too small", second + 4, 8, 4},
      {"header not DWORD-sized", second + 4, 46, 4},
      {"type running into the fixed part", typeEnd, 'X', 2},
      {"fixed part cut off", second + 4, 40, 4},
      {"huge data size", second, 0xFFFFFFFF, 4},
  };
  for (const auto& d : damage) {
    Bytes res = SampleRes();
    PutAt(res, d.At, d.Value, d.Size);
    EXPECT_TRUE(TResourceFile(res).Entries().empty()) << d.What;
  }
  Bytes tail = SampleRes();
  // Six zero bytes are too few for a record and pass as padding. The 1 added next turns the same
  // tail into an error that empties the list.
  tail.insert(tail.end(), {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(TResourceFile(tail).Entries().size(), 2u) << "zero padding at the end";
  tail.push_back(1);
  EXPECT_TRUE(TResourceFile(tail).Entries().empty()) << "stray bytes at the end";
}

TEST(ResourcesFile, AnyPrefixOrBitFlipIsSafe) {
  const Bytes res = SampleRes();
  for (size_t length = 0; length < res.size(); ++length) {
    const TResourceFile file(Bytes(res.begin(), res.begin() + static_cast<ptrdiff_t>(length)));
    // Each prefix is at least one byte short, so the second record can never be complete.
    EXPECT_LE(file.Entries().size(), 1u) << length;
  }
  // The fixed seed repeats the same damage in each run, so a failing round can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    Bytes damaged = res;
    for (int flips = 0; flips < 3; ++flips)
      damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
    const TResourceFile file(std::move(damaged));
    for (const TResourceEntry& entry : file.Entries()) {
      // Every entry's data lies inside the buffer the reader holds: touch all of it.
      unsigned sum = 0;
      // A range reaching outside the buffer is noticed at this read, most reliably under a memory
      // checker. The number of entries is left open, since a flip may hit plain data.
      for (BYTE b : entry.Data) sum += b;
      (void)sum;
    }
  }
}

// ---------------------------------------------------------------------------
// The ELF section reader.
#ifndef _WIN32

Bytes SampleElf() {
  // ".rsrcx" shares its beginning with ".rsrc", so a reader that compares only a prefix could
  // confuse them; the search for ".rsr" tests the opposite case.
  return ElfFile({{".text", Bytes(24, 0x90)}, {".rsrc", SampleRes()}, {".rsrcx", {9}}});
}

TEST(ResourcesElf, FindsTheNamedSection) {
  const Bytes elf = SampleElf();
  const std::optional<Bytes> section = ReadElfSection(TMemoryByteSource(elf.data(), elf.size()), ".rsrc");
  ASSERT_TRUE(section);
  EXPECT_EQ(*section, SampleRes());
  EXPECT_FALSE(ReadElfSection(TMemoryByteSource(elf.data(), elf.size()), ".rsr"));
  EXPECT_FALSE(ReadElfSection(TMemoryByteSource(elf.data(), elf.size()), ".data"));
}

TEST(ResourcesElf, DamagedFilesGiveNoSection) {
  const Bytes good = SampleElf();
  uint64_t shoff = 0;
  std::memcpy(&shoff, good.data() + ElfShoff, 8);
  // Section headers are 64 bytes each. Entry 0 is the empty one that ELF requires and entry 1 is
  // ".text", so ".rsrc" is entry 2.
  const size_t rsrcHeader = shoff + 2 * 64;
  const struct {
    const char* What;
    size_t At;
    uint64_t Value;
    int Size;
  } damage[] = {
      {"not ELF", 1, 'X', 1},
      {"big-endian", 5, 2, 1},
      {"unknown class", 4, 9, 1},
      {"section table past the end", ElfShoff, good.size(), 8},
      {"section table overflowing", ElfShoff, UINT64_MAX - 10, 8},
      {"too many sections", ElfShnum, 0xFF00, 2},
      {"names index out of range", ElfShstrndx, 40, 2},
      {"entries too small", 58, 16, 2},
      {"section past the end", rsrcHeader + 24, good.size() - 4, 8},
      {"section size overflowing", rsrcHeader + 32, UINT64_MAX, 8},
      {"name past the names", rsrcHeader, 0x7FFFFFFF, 4},
  };
  for (const auto& d : damage) {
    Bytes elf = good;
    PutAt(elf, d.At, d.Value, d.Size);
    EXPECT_FALSE(ReadElfSection(TMemoryByteSource(elf.data(), elf.size()), ".rsrc")) << d.What;
  }
  // Tries every third length, starting with an empty file. A cut file must give no section at all,
  // never a shortened one.
  for (size_t length = 0; length < good.size(); length += 3)
    EXPECT_FALSE(ReadElfSection(TMemoryByteSource(good.data(), length), ".rsrc")) << length;
}

TEST(ResourcesElf, ReadsFilesAndRefusesOthers) {
  const std::string path = UniqueTempPath("resources_elf_test.bin");
  WriteFile(path, SampleElf());
  const std::optional<Bytes> section = ResourceSectionOf(path);
  ASSERT_TRUE(section);
  EXPECT_EQ(TResourceFile(*section).Entries().size(), 2u);
  // Reuses the path with a file too short and of the wrong kind; after the removal the same path
  // tests a missing file.
  WriteFile(path, Bytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_FALSE(ResourceSectionOf(path));
  std::remove(path.c_str());
  EXPECT_FALSE(ResourceSectionOf(path));
  EXPECT_FALSE(ResourceSectionOf(TestTempFolder().string()));  // a folder
}
#endif

// ---------------------------------------------------------------------------
// DIB decoding.

Bytes Dib(int32_t width, int32_t height, uint16_t bits, const Bytes& palette, const Bytes& pixels) {
  Bytes out;
  // The cast keeps the bits of a negative height, which marks a picture stored from the top row
  // down.
  for (uint32_t field : {40u, uint32_t(width), uint32_t(height)}) Put(out, field, 4);
  Put(out, 1, 2);
  Put(out, bits, 2);
  // The fifth field is the number of palette colours, at four bytes each: 8 palette bytes give 2.
  for (uint32_t field : {0u, 0u, 0u, 0u, uint32_t(palette.size() / 4), 0u}) Put(out, field, 4);
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

TEST(ResourcesDib, DecodesDepthsAndRowOrder) {
  // 2 x 2, 24 bits, bottom-up: the first stored row is the bottom one.
  const Bytes bottomUp = Dib(2, 2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0});
  std::optional<TGdiImage> image = DecodeDIB(bottomUp.data(), bottomUp.size());
  ASSERT_TRUE(image);
  // Stored bytes run blue, green, red, so 0, 0, 255 is red. Each row has 6 colour bytes and 2 of
  // padding. The first stored row, red and green, comes out last, after blue and black.
  EXPECT_EQ(image->Pixels,
            (std::vector<COLORREF>{RGB(0, 0, 255), RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0)}));

  // 3 x 1, 4 bits, top-down, with a two-colour palette and an index past it.
  const Bytes paletted = Dib(3, -1, 4, {0, 0, 0, 0, 255, 255, 255, 0}, {0x10, 0x70, 0, 0});
  image = DecodeDIB(paletted.data(), paletted.size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->BitsPerPixel, 4);
  // Each byte holds two pixels, the high half first: 0x10 gives index 1, white, and index 0,
  // black. 0x70 gives index 7, past the two colours, which is shown as black.
  EXPECT_EQ(image->Pixels, (std::vector<COLORREF>{RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)}));
}

TEST(ResourcesDib, RefusesWhatItCannotShow) {
  const Bytes good = Dib(2, 2, 24, {}, Bytes(16, 0));
  // The intact picture has 40 header bytes and 16 pixel bytes, 56 together. A header of 400 bytes
  // or a palette of 1000 * 4 bytes therefore cannot fit, and each of the other changes alone must
  // also be enough for a refusal.
  const struct {
    const char* What;
    size_t At;
    uint64_t Value;
    int Size;
  } damage[] = {{"compressed", 16, 1, 4},          {"16 bits", 14, 16, 2},   {"no width", 4, 0, 4},
                {"huge height", 8, 0x7FFFFFFF, 4}, {"two planes", 12, 2, 2}, {"header past end", 0, 400, 4},
                {"palette past end", 32, 1000, 4}};
  for (const auto& d : damage) {
    Bytes dib = good;
    PutAt(dib, d.At, d.Value, d.Size);
    EXPECT_FALSE(DecodeDIB(dib.data(), dib.size())) << d.What;
  }
  // Even the last padding byte of the last row must be present: 55 of the 56 bytes are refused.
  EXPECT_FALSE(DecodeDIB(good.data(), good.size() - 1)) << "bits cut short";
  EXPECT_FALSE(DecodeDIB(nullptr, 0));
}

}  // namespace
