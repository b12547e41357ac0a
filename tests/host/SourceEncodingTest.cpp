/*
 * Checks ConvertSourceText, which rewrites a file's bytes in place as text of a given code page if
 * they begin with a byte order mark, and leaves them alone otherwise. It also reports the encoding
 * found and how many characters had to become '?'. The first test fixes the results for small
 * inputs, malformed ones among them. The second feeds long random texts, encoded in several ways,
 * and compares each result with a conversion of the whole text in one call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "host/files/SourceEncoding.h"
#include "platform/rtl/CodePages.h"

namespace {

using idehost::ConvertSourceText;
using idehost::TSourceConversion;
using idehost::TSourceEncoding;

// Used for text that grows on conversion: the five characters in the table take 12 bytes as UTF-16
// with the mark and 15 as UTF-8.
constexpr UINT Utf8CodePage = 65001;

// Writes the mark and then each 16-bit unit as it is, so a lone half of a pair can be put into a
// file too.
std::string Utf16(const String& text, bool littleEndian) {
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    // Built from braces so that a zero byte is kept: 'a' becomes 61 00 in little-endian order and
    // 00 61 in big-endian.
    bytes += littleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

struct TConverted {
  std::string Text;
  TSourceConversion Conversion;
};

// Takes the bytes by value because the conversion overwrites them; the copy is read only after the
// call, when it holds the converted text.
TConverted Convert(std::string bytes, UINT codePage) {
  const TSourceConversion conversion = ConvertSourceText(bytes, codePage);
  return {bytes, conversion};
}

TEST(SourceEncoding, MarkedFilesBecomeTheCodePagesTextAndOthersStayAsTheyAre) {
  const struct {
    const char* What;
    // Some literals are split after a hex escape because a following letter such as 'a' or 'e'
    // would be read as one more hex digit.
    std::string Bytes;
    UINT CodePage;
    std::string Text;
    TSourceEncoding From;
    size_t Lacking;
  } cases[] = {
      {"no mark: the bytes stay",
       "Gr\xC3\xB6\xC3\x9F"
       "e",
       1252,
       "Gr\xC3\xB6\xC3\x9F"
       "e",
       TSourceEncoding::seBytes, 0},
      {"a mark of one byte too few", "\xEF\xBB", 1252, "\xEF\xBB", TSourceEncoding::seBytes, 0},
      {"UTF-8",
       "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F"
       "e",
       1252,
       "Gr\xF6\xDF"
       "e",
       TSourceEncoding::seUtf8, 0},
      {"UTF-8, the mark alone", "\xEF\xBB\xBF", 1252, "", TSourceEncoding::seUtf8, 0},
      {"UTF-8, 1252's own signs", "\xEF\xBB\xBF\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D", 1252,
       "\x80 \x93x\x94", TSourceEncoding::seUtf8, 0},
      {"UTF-8, what 1252 lacks", "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9", 1252, "?? \xE9",
       TSourceEncoding::seUtf8, 2},
      {"UTF-8, a question mark of its own",
       "\xEF\xBB\xBF"
       "a?\xE6\x97\xA5",
       1252, "a??", TSourceEncoding::seUtf8, 1},
      {"UTF-8 in 932", "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC", 932, "\x93\xFA\x96\x7B",
       TSourceEncoding::seUtf8, 0},
      {"UTF-8, what 932 lacks", "\xEF\xBB\xBF\xC3\xA9", 932, "?", TSourceEncoding::seUtf8, 1},
      {"UTF-8 beyond 16 bits, a pair of halves", "\xEF\xBB\xBFx\xF0\x9F\x98\x80", 1252, "x??",
       TSourceEncoding::seUtf8, 2},
      // Each byte that starts no well-formed sequence is one, as the platform decodes UTF-8.
      {"UTF-8 cut short at the end",
       "\xEF\xBB\xBF"
       "a\xE2\x82",
       1252, "a??", TSourceEncoding::seUtf8, 2},
      {"UTF-8 cut short by ASCII",
       "\xEF\xBB\xBF\xE2\x82"
       "a",
       1252, "??a", TSourceEncoding::seUtf8, 2},
      {"UTF-8 overlong", "\xEF\xBB\xBF\xC0\xAF\xE0\x80\xAF", 1252, "?????", TSourceEncoding::seUtf8, 5},
      {"UTF-8 surrogate", "\xEF\xBB\xBF\xED\xA0\x80", 1252, "???", TSourceEncoding::seUtf8, 3},
      {"UTF-8 beyond U+10FFFF", "\xEF\xBB\xBF\xF4\x90\x80\x80", 1252, "????", TSourceEncoding::seUtf8, 4},
      {"UTF-8 lone continuation", "\xEF\xBB\xBF\x80x", 1252, "?x", TSourceEncoding::seUtf8, 1},
      {"UTF-16 LE", Utf16(u"Gr\u00F6\u00DFe\r\n", true), 1252,
       "Gr\xF6\xDF"
       "e\r\n",
       TSourceEncoding::seUtf16LE, 0},
      {"UTF-16 BE", Utf16(u"Gr\u00F6\u00DFe\r\n", false), 1252,
       "Gr\xF6\xDF"
       "e\r\n",
       TSourceEncoding::seUtf16BE, 0},
      {"UTF-16 LE in 932", Utf16(u"日本", true), 932, "\x93\xFA\x96\x7B", TSourceEncoding::seUtf16LE, 0},
      {"UTF-16, a lone half",
       Utf16(u"a\xDC00"
             u"b\xD800",
             true),
       1252, "a?b?", TSourceEncoding::seUtf16LE, 2},
      {"UTF-16 with its last unit cut short", Utf16(u"ab", true) + "c", 1252, "ab?",
       TSourceEncoding::seUtf16LE, 1},
      // Text that needs more bytes than the file gave it is converted whole all the same.
      {"UTF-16 into UTF-8", Utf16(u"日本語です", true), Utf8CodePage,
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99", TSourceEncoding::seUtf16LE, 0},
  };
  for (const auto& c : cases) {
    // Names the failing case, as the checks below do not print it themselves.
    SCOPED_TRACE(c.What);
    const TConverted converted = Convert(c.Bytes, c.CodePage);
    EXPECT_EQ(converted.Text, c.Text);
    EXPECT_EQ(converted.Conversion.From, c.From);
    EXPECT_EQ(converted.Conversion.Lacking, c.Lacking);
  }
}

// Random text of long ASCII runs, short ones between other characters, pairs of halves and
// question marks, long enough to be converted in many parts.
String RandomText(std::mt19937& random, size_t units) {
  // A mixture for which neither 1252 nor 932 suffices: 1252 has U+00E9 but lacks U+65E5, and 932
  // the other way round. The '?' is there to be told apart from replacements.
  static const char16_t Others[] = {u'\u00E9', u'\u20AC', u'\u65E5', u'\u0416', u'?', u'\u00DF', u'\uFF76'};
  String text;
  // The size counts 16-bit units and the last piece is added whole, so the text can end up
  // somewhat longer than asked.
  while (text.size() < units) {
    switch (random() % 4) {
      case 0:
        text.append(random() % 40, static_cast<char16_t>(u'a' + random() % 26));
        break;
      case 1:
        text += Others[random() % std::size(Others)];
        break;
      case 2:
        text += u"\U0001F600";
        break;
      default:
        text += static_cast<char16_t>(u' ' + random() % 3);
    }
  }
  return text;
}

// Bytes that start no well-formed sequence, put into UTF-8 text at random.
std::string WithStrayBytes(std::mt19937& random, std::string utf8) {
  static const char* const Strays[] = {"\x80", "\xC3",         "\xE2\x82", "\xF0\x9F\x98",
                                       "\xFF", "\xED\xA0\x80", "\xC1\xBF", "\xE0\x9F\xBF"};
  // The place is a byte offset below the current size, so the text must not be empty. A stray can
  // land inside a character and break that one as well.
  for (int i = 0; i < 40; ++i) utf8.insert(random() % utf8.size(), Strays[random() % std::size(Strays)]);
  return utf8;
}

// Converting in parts gives what converting the whole text at once gives, with the characters
// the code page lacks counted, wherever the parts end.
TEST(SourceEncoding, PartsGiveWhatTheWholeTextGives) {
  // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  // After 4095 units the pair's halves are units 4095 and 4096, counted from 0, on either side of
  // a multiple of 4096. In UTF-8 the same character takes bytes 8190 to 8193 and lies across 8192.
  std::vector<String> texts = {String(4095, u'\u00E9') + u"\U0001F600" + String(5000, u'x')};
  for (int i = 0; i < 6; ++i) texts.push_back(RandomText(random, 3000 + random() % 20000));
  // Generic, since it counts in byte strings and in 16-bit ones; the cast turns the signed result
  // of std::count into the type of Lacking.
  const auto marks = [](const auto& text, auto mark) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), mark));
  };
  for (UINT codePage : {UINT{1252}, UINT{932}, Utf8CodePage}) {
    for (const String& text : texts) {
      // Made anew for each code page and text, as the generator runs on.
      const std::string stray = WithStrayBytes(random, StringToUtf8(text));
      const struct {
        const char* What;
        std::string Bytes;
        // For stray bytes this is what Utf8ToString makes of the whole text, without the mark, so
        // the converter must treat malformed bytes the same way wherever a part ends.
        String Text;  // as the whole file decodes
      } files[] = {{"UTF-8", "\xEF\xBB\xBF" + StringToUtf8(text), text},
                   {"UTF-8 with stray bytes", "\xEF\xBB\xBF" + stray, Utf8ToString(stray)},
                   {"UTF-16 LE", Utf16(text, true), text},
                   {"UTF-16 BE", Utf16(text, false), text}};
      for (const auto& file : files) {
        SCOPED_TRACE(std::string(file.What) + " in " + std::to_string(codePage) + ", " +
                     std::to_string(text.size()) + " units");
        // The reference result, converted in one call from the decoded text.
        const std::string expected = StringToAnsi(file.Text, codePage);
        const TConverted converted = Convert(file.Bytes, codePage);
        EXPECT_EQ(converted.Text, expected);
        EXPECT_EQ(converted.Conversion.Lacking, marks(expected, '?') - marks(file.Text, u'?'));
      }
    }
  }
}

}  // namespace
