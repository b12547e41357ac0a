// The fast paths of text access against the plain versions they replace, on random
// buffers, cursors and block cuts, in code pages 1252 and 932.
#include <gtest/gtest.h>

#include <random>

#include "host/EditorHost.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringLists.h"
#include "source/Tracepin.Functions.h"

using idehost::TEditBuffer;
using idehost::TEditorHost;
using idehost::TReadRequest;

namespace {

// Pieces random texts are made of: identifiers, qualifiers, digits, every kind of line
// break, and bytes above 0x7F that are whole characters, halves of one, or stray.
const char* const AsciiPieces[] = {"Self", ".", "FName", "x",  "_a1", " ",   "  ",
                                   ":=",   ";", "1",     "\r", "\n",  "\r\n"};
const char* const Cp1252Pieces[] = {"\x80", "\x81", "\x8D", "\x9F", "\xA0", "\xE9", "\xFF", "caf\xE9"};
// "日", a half-width katakana, a lead byte with no trail, a lead byte before a line break.
const char* const Cp932Pieces[] = {"\x93\xFA", "\xB1", "\x81", "\x81\n", "\x96\x7B"};

std::string RandomText(std::mt19937& random, UINT codePage, size_t pieces) {
  std::string text;
  for (size_t i = 0; i < pieces; ++i) {
    if (random() % 4) {
      text += AsciiPieces[random() % std::size(AsciiPieces)];
    } else if (codePage == CP_WINDOWS_1252) {
      text += Cp1252Pieces[random() % std::size(Cp1252Pieces)];
    } else {
      text += Cp932Pieces[random() % std::size(Cp932Pieces)];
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
  void SetUp() override { SetSystemCodePage(GetParam()); }
  void TearDown() override { SetSystemCodePage(CP_WINDOWS_1252); }

  std::mt19937 random{GetParam()};
  TEditorHost host;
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

INSTANTIATE_TEST_SUITE_P(CodePages, FastPaths, ::testing::Values(CP_WINDOWS_1252, 932u),
                         [](const auto& info) { return "cp" + std::to_string(info.param); });

}  // namespace
