// The fast paths of text access against the plain versions they replace, on random
// buffers, cursors and block cuts, in code page 1252 and in multi-byte ones (932 and others).
#include <gtest/gtest.h>

#include <random>

#include "host/services/ServicesCore.h"
#include "platformhost/ProcessBindings.h"
#include "platformhost/SystemCodePage.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/RegularExpressions.h"
#include "platform/rtl/StringLists.h"
#include "source/Tracepin.Functions.h"

using idehost::TEditBuffer;
using idehost::TServicesCore;
using idehost::TReadRequest;

namespace {

// Pieces random texts are made of: identifiers, qualifiers, digits, every kind of line
// break, and bytes above 0x7F that are whole characters, halves of one, or stray.
const char* const AsciiPieces[] = {"Self", ".", "FName", "x",  "_a1", " ",   "  ",
                                   ":=",   ";", "1",     "\r", "\n",  "\r\n"};
const char* const Cp1252Pieces[] = {"\x80", "\x81", "\x8D", "\x9F", "\xA0", "\xE9", "\xFF", "caf\xE9"};
// For the multi-byte code pages: "日" and "本" in 932, a half-width katakana, a lead byte with
// no trail, one before a line break; GB18030's four-byte form whole and cut after its digit;
// UTF-8 of two, three and four bytes. Each is a character, a part of one or stray elsewhere.
const char* const MultiBytePieces[] = {"\x93\xFA",     "\x96\x7B",         "\xB1",     "\x81",
                                       "\x81\n",       "\x81\x30\x81\x30", "\x81\x30", "\xC3\xA9",
                                       "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};

std::string RandomText(std::mt19937& random, UINT codePage, size_t pieces) {
  std::string text;
  for (size_t i = 0; i < pieces; ++i) {
    if (random() % 4) {
      text += AsciiPieces[random() % std::size(AsciiPieces)];
    } else if (codePage == CP_WINDOWS_1252) {
      text += Cp1252Pieces[random() % std::size(Cp1252Pieces)];
    } else {
      text += MultiBytePieces[random() % std::size(MultiBytePieces)];
    }
  }
  return text;
}

// Sizes around the block size matter most: the last block short, full or empty.
size_t RandomPieceCount(std::mt19937& random) {
  return random() % 3 == 0 ? random() % 8 : random() % 1200;
}

// The requests ReadEditorText must make of a buffer of Size bytes.
std::vector<TReadRequest> BlockRequests(size_t size) {
  std::vector<TReadRequest> requests;
  int32_t position = 0;
  for (;;) {
    const int32_t delivered = std::min<int32_t>(ReadBlockSize, static_cast<int32_t>(size) - position);
    requests.push_back({position, ReadBlockSize, delivered});
    position += delivered;
    if (delivered < ReadBlockSize) return requests;
  }
}

class FastPaths : public ::testing::TestWithParam<UINT> {
 protected:
  void SetUp() override {
    if (!Win32StandIn && GetParam() != GetACP())
      GTEST_SKIP() << "Windows converts with its own ANSI code page, " << GetACP();
    SetSystemCodePage(GetParam());
  }
  void TearDown() override { SetSystemCodePage(inForce_); }

  const UINT inForce_ = GetACP();

  std::mt19937 random{GetParam()};
  TProcessBindings bindings;
  TServicesCore host{bindings};
};

TEST_P(FastPaths, ConversionAgreesWithThePlainOneWholeAndInBlocks) {
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = RandomText(random, GetParam(), RandomPieceCount(random));
    const String plain = AnsiToStringPlain(bytes);
    ASSERT_EQ(AnsiToString(bytes), plain) << round;
    // Cut anywhere, even inside a double-byte character.
    TAnsiDecoder decoder;
    String blockwise;
    for (size_t at = 0; at < bytes.size();) {
      const size_t length = std::min<size_t>(random() % 40, bytes.size() - at);
      decoder.Decode(std::string_view(bytes).substr(at, length), blockwise);
      at += length;
    }
    decoder.Finish(blockwise);
    ASSERT_EQ(blockwise, plain) << round;
  }
}

TEST_P(FastPaths, LineFinderAgreesWithFindLineWhereverThePiecesAreCut) {
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = RandomText(random, GetParam(), RandomPieceCount(random) / 4);
    const String text = AnsiToStringPlain(bytes);
    const auto lineCount = static_cast<int32_t>(SplitLines(text).size());
    for (int32_t number = -1; number <= lineCount + 1; ++number) {
      // Pieces go in as the editor's reader does: passed over as bytes where the code page
      // allows it and the line cannot start in them, converted otherwise.
      TLineFinder finder(number);
      TAnsiDecoder decoder;
      String piece;
      for (size_t at = 0; at < bytes.size();) {
        const std::string_view cut = std::string_view(bytes).substr(at, random() % 20);
        at += cut.size();
        if (decoder.IsByteForByte() && finder.Skip(cut)) continue;
        piece.clear();
        decoder.Decode(cut, piece);
        finder.Feed(piece);
      }
      piece.clear();
      decoder.Finish(piece);
      finder.Feed(piece);
      ASSERT_EQ(finder.Line(), FindLine(text, number)) << round << " line " << number;
    }
  }
}

TEST_P(FastPaths, EditorReadsAgreeWithThePlainTextAndAskForTheSameBlocks) {
  for (int round = 0; round < 150; ++round) {
    const std::string bytes = RandomText(random, GetParam(), RandomPieceCount(random));
    // A name of its own, since opening a file already open brings back its old buffer.
    ComPtr<TEditBuffer> buffer =
        host.OpenText(u"C:\\Src\\Unit" + Utf8ToString(std::to_string(round)) + u".pas", bytes);
    const ComPtr<IOTASourceEditor> editor = buffer;
    const String plain = AnsiToStringPlain(bytes);

    ASSERT_EQ(ReadEditorText(editor), plain) << round;
    ASSERT_EQ(buffer->ReadRequests(), BlockRequests(bytes.size())) << round;

    const auto lineCount = static_cast<int32_t>(SplitLines(plain).size());
    for (int cursor = 0; cursor < 8; ++cursor) {
      const TOTAEditPos pos{static_cast<int16_t>(random() % 40),
                            static_cast<int32_t>(random() % (lineCount + 2))};
      const std::optional<std::u16string_view> line = FindLine(plain, pos.Line);
      buffer->ClearReadRequests();
      ASSERT_EQ(IdentifierAtCursor(editor, pos), line ? IdentifierInLine(*line, pos.Col) : String())
          << round << " at " << pos.Line << ":" << pos.Col;
      ASSERT_EQ(buffer->ReadRequests(), BlockRequests(bytes.size())) << round;
    }
    EXPECT_EQ(buffer->LiveReaderCount(), 0);
  }
}

// The project checks' patterns, and some whose matches look behind, ahead or at line ends.
const char16_t* const ScanPatterns[] = {
    u"\\bUses\\b", u"\\bCodeSiteLogging\\b", u"\\bBegin\\b", u"(?<=Self\\.)FName", u"^x", u"1$",
    u"a+b",        u"Self\\.F?Name\\b"};
const char* const ScanPieces[] = {"uses",
                                  "USES",
                                  "Uses1",
                                  "_uses",
                                  "CodeSiteLogging",
                                  "codesitelogginga",
                                  "begin",
                                  "Begin;",
                                  "Self.FName",
                                  "Self.Name",
                                  "aaab",
                                  "x",
                                  "1",
                                  " ",
                                  ".",
                                  "\r\n",
                                  "\n"};

std::string RandomScanText(std::mt19937& random) {
  std::string text;
  for (size_t count = random() % 60; count > 0; --count) text += ScanPieces[random() % std::size(ScanPieces)];
  return text;
}

const TRegExOptions CheckOptions{roIgnoreCase, roMultiLine, roCompiled};

TEST(FastPathsScan, ScannerFindsTheFirstMatchOfTheWholeTextWhereverThePiecesAreCut) {
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    const String text = AnsiToString(RandomScanText(random));
    for (const char16_t* pattern : ScanPatterns) {
      const TRegEx regEx(pattern, round % 2 ? CheckOptions : TRegExOptions{roIgnoreCase, roMultiLine});
      // Short spans search between nearly every two pieces, across every kind of cut.
      TRegExScanner scanner(regEx, 1 + random() % 12);
      for (size_t at = 0; at < text.size();) {
        const std::u16string_view piece = std::u16string_view(text).substr(at, random() % 9);
        scanner.Feed(piece);
        at += piece.size();
      }
      scanner.Finish();
      ASSERT_EQ(scanner.Index(), regEx.Match(text).Index())
          << round << " " << StringToUtf8(pattern) << " in " << StringToUtf8(text);
    }
  }
}

TEST(FastPathsScan, EditorScanFindsWhatSearchesOfTheWholeTextFindAndReadsTheSameBlocks) {
  std::mt19937 random(11);
  TProcessBindings bindings;
  TServicesCore host{bindings};
  for (int round = 0; round < 60; ++round) {
    // Long enough for several blocks and several searches of the default span, with the
    // words rare, so that the first matches lie anywhere or nowhere.
    std::string bytes;
    for (size_t size = random() % 400000; bytes.size() < size;)
      bytes += random() % 3000 ? std::string(" Self.Name aab;\r\n") : RandomScanText(random);
    ComPtr<TEditBuffer> buffer =
        host.OpenText(u"C:\\Src\\Project" + Utf8ToString(std::to_string(round)) + u".dpr", bytes);
    const String text = AnsiToString(bytes);
    TRegExScanner uses(TRegEx(ScanPatterns[0], CheckOptions)), unit(TRegEx(ScanPatterns[1], CheckOptions)),
        begin(TRegEx(ScanPatterns[2], CheckOptions));
    ScanEditorText(buffer, {&uses, &unit, &begin});
    EXPECT_EQ(uses.Index(), TRegEx::Match(text, ScanPatterns[0], CheckOptions).Index()) << round;
    EXPECT_EQ(unit.Index(), TRegEx::Match(text, ScanPatterns[1], CheckOptions).Index()) << round;
    EXPECT_EQ(begin.Index(), TRegEx::Match(text, ScanPatterns[2], CheckOptions).Index()) << round;
    EXPECT_EQ(buffer->ReadRequests(), BlockRequests(bytes.size())) << round;
  }
}

INSTANTIATE_TEST_SUITE_P(CodePages, FastPaths, ::testing::Values(CP_WINDOWS_1252, 932u, 936u, 54936u, 65001u),
                         [](const auto& info) { return "cp" + std::to_string(info.param); });

}  // namespace
