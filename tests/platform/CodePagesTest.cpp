#include <gtest/gtest.h>

#include "platformhost/SystemCodePage.h"
#include "platform/rtl/CodePages.h"

namespace {

// Restores the system code page a test changes.
class CodePages : public ::testing::Test {
 protected:
  void TearDown() override { SetSystemCodePage(inForce_); }

 private:
  // Read while the fixture is constructed, before the test body can change the page.
  const UINT inForce_ = GetACP();
};

// Takes ints because a value such as 0x93 in a braced list of signed char would be a narrowing
// error. Zero bytes are kept, as each value is appended singly.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

// "日本" in code page 932: two double-byte characters.
const std::string Nihon = Bytes({0x93, 0xFA, 0x96, 0x7B});

TEST_F(CodePages, Windows1252HighHalfIsConvertedAsWindowsDoes) {
  // The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in the page and come out as the
  // control code of the same number.
  const std::u16string expected80To9F = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string high;
  for (int byte = 0x80; byte <= 0x9F; ++byte) high += static_cast<char>(byte);
  EXPECT_EQ(AnsiToString(high), expected80To9F);
  EXPECT_EQ(AnsiToString(Bytes({0x00, 0x41, 0x7F, 0xA0, 0xE9, 0xFF})),
            (std::u16string{0x00, 0x41, 0x7F, 0xA0, 0xE9, 0xFF}));
}

TEST_F(CodePages, SystemCodePageIsASettingThatRejectsUnknownPages) {
  if (!Win32StandIn) GTEST_SKIP() << "Windows' ANSI code page is the system's, not a program's setting";
  EXPECT_EQ(GetACP(), 1252u);
  SetSystemCodePage(932);
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(AnsiToString(Nihon), u"日本");
  // A refused page must leave the one set before in force, here 932.
  EXPECT_THROW(SetSystemCodePage(4), EConvertError);
  EXPECT_EQ(GetACP(), 932u);
}

TEST_F(CodePages, DoubleByteCharacterSplitAcrossBlocksComesOutWhole) {
  TAnsiDecoder decoder(932);
  String text;
  decoder.Decode(Nihon.substr(0, 1), text);
  EXPECT_EQ(text, u"");
  // This block is 0xFA 0x96: the first byte completes the held 0x93, the second is held in its
  // turn until 0x7B arrives.
  decoder.Decode(Nihon.substr(1, 2), text);
  EXPECT_EQ(text, u"日");
  decoder.Decode(Nihon.substr(3), text);
  decoder.Finish(text);
  EXPECT_EQ(text, u"日本");
}

TEST_F(CodePages, CharacterCutOffAtTheEndBecomesOneReplacement) {
  EXPECT_EQ(AnsiToString(Bytes({'a', 0x93}), 932), u"a\uFFFD");
  TAnsiDecoder decoder(932);
  String text;
  decoder.Decode(Bytes({0x93}), text);
  decoder.Finish(text);
  decoder.Decode(Nihon, text);  // nothing is held over from before Finish
  EXPECT_EQ(text, u"\uFFFD日本");
}

TEST_F(CodePages, SingleByteCodePagesStreamAsBlocksConvertedAlone) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  // The 256 bytes go in as blocks of 100, 100 and 56. With one byte to a character, a block
  // boundary can change nothing.
  for (UINT codePage : {1252u, 1251u, 1253u}) {
    TAnsiDecoder decoder(codePage);
    String streamed;
    String alone;
    for (size_t start = 0; start < all.size(); start += 100) {
      decoder.Decode(std::string_view(all).substr(start, 100), streamed);
      alone += AnsiToString(std::string_view(all).substr(start, 100), codePage);
    }
    decoder.Finish(streamed);
    EXPECT_EQ(streamed, alone) << codePage;
    EXPECT_EQ(streamed.size(), all.size()) << codePage;
  }
  EXPECT_EQ(AnsiToString(Bytes({0xC0}), 1251), u"А");
}

TEST_F(CodePages, EncodingRoundTripsAndMarksWhatThePageLacks) {
  EXPECT_EQ(StringToAnsi(u"caf\u00E9 \u20AC\u0081", 1252), Bytes({'c', 'a', 'f', 0xE9, ' ', 0x80, 0x81}));
  EXPECT_EQ(StringToAnsi(u"日本", 932), Nihon);
  // Each character the page lacks becomes one question mark; U+0100 is not replaced by a plain A.
  EXPECT_EQ(StringToAnsi(u"a\u4E00\u0100b", 1252), "a??b");
  EXPECT_EQ(StringToAnsi(u"a\u00E9b", 932), "a?b");
  EXPECT_EQ(StringToAnsi(u"a\xD800", 932), "a?");  // a lone surrogate at the end
}

}  // namespace
