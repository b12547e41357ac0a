#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/services/ServicesCore.h"
#include "platformhost/ProcessBindings.h"
#include "platformhost/SystemCodePage.h"
#include "platform/rtl/CodePages.h"
#include "platform/winapi/Windows.h"
#include "tests/support/PlatformSupport.h"
#include "tests/support/TempFiles.h"

using idehost::EFOpenError;
using idehost::TEditBuffer;
using idehost::THostService;
using idehost::THostServices;
using idehost::TServicesCore;

namespace {

TEST(ServicesCore, CharPosToPosCountsBytesAndClampsToTheText) {
  ComPtr<TEditBuffer> buffer(new TEditBuffer(u"a.pas", "ab\r\ncde\nf"));
  const struct {
    TOTACharPos CharPos;
    int32_t Pos;
  } cases[] = {
      {{0, 1}, 0},  {{2, 1}, 2}, {{5, 1}, 2},                            // past a line's end: its end
      {{0, 2}, 4},  {{3, 2}, 7}, {{0, 3}, 8}, {{1, 3}, 9}, {{0, 4}, 9},  // past the last line: the text's end
      {{-1, 2}, 4},                                                      // before a line's start: its start
      {{1, 0}, 1},  // before the first line: the first line
  };
  for (const auto& c : cases)
    EXPECT_EQ(buffer->GetEditView(0)->CharPosToPos(c.CharPos), c.Pos)
        << c.CharPos.CharIndex << "," << c.CharPos.Line;
}

TEST(ServicesCore, TypingInsertsAtTheCursorAndMovesIt) {
  ComPtr<TEditBuffer> buffer(new TEditBuffer(u"a.pas", "begin\nend."));
  buffer->SetCursor({6, 1});
  buffer->TypeText(u"\r\n  Caf\u00E9;");
  EXPECT_EQ(buffer->Text(), "begin\r\n  Caf\xE9;\nend.");
  EXPECT_EQ(buffer->TopView()->CursorPos(), (TOTAEditPos{8, 2}));
  EXPECT_TRUE(buffer->Modified());

  buffer->SetCursor({3, 4});  // past the line's end and the buffer's: blanks and breaks lead there
  buffer->TypeText(u"x");
  EXPECT_EQ(buffer->Text(), "begin\r\n  Caf\xE9;\nend.\r\n  x");
  EXPECT_EQ(buffer->TopView()->CursorPos(), (TOTAEditPos{4, 4}));

  buffer->SetCursor({INT16_MAX, 1});  // a column past the last one a position can name
  buffer->TypeText(u"yz");
  EXPECT_EQ(buffer->TopView()->CursorPos(), (TOTAEditPos{INT16_MAX, 1}));
}

TEST(ServicesCore, SelectionRunsUpToTheSecondPositionWhereTheCursorGoes) {
  ComPtr<TEditBuffer> buffer(new TEditBuffer(u"a.pas", "abc\ndef"));
  buffer->SelectBlock({2, 1}, {3, 2});
  EXPECT_EQ(buffer->BlockStart(), (TOTACharPos{1, 1}));
  EXPECT_EQ(buffer->BlockAfter(), (TOTACharPos{2, 2}));
  EXPECT_EQ(buffer->TopView()->CursorPos(), (TOTAEditPos{3, 2}));
  buffer->ClearBlock();
  EXPECT_EQ(buffer->BlockStart(), buffer->BlockAfter());
}

// On Windows only the system's ANSI code page can be in force: ctest runs this test once more
// under Wine with the Japanese one (ansi-code-page-932).
TEST(ServicesCore, ColumnsCountCharactersInADoubleByteCodePage) {
  if (!Win32StandIn && GetACP() != 932) GTEST_SKIP() << "needs the ANSI code page 932; it is " << GetACP();
  const UINT inForce = GetACP();
  SetSystemCodePage(932);
  // "日本 := Name;": the first two characters take two bytes each.
  ComPtr<TEditBuffer> buffer(new TEditBuffer(u"a.pas", "\x93\xFA\x96\x7B := Name;"));
  buffer->SelectBlock({7, 1}, {11, 1});  // "Name"
  EXPECT_EQ(buffer->BlockStart(), (TOTACharPos{8, 1}));
  EXPECT_EQ(buffer->BlockAfter(), (TOTACharPos{12, 1}));

  buffer->ClearBlock();
  buffer->SetCursor({3, 1});  // after "本"
  buffer->TypeText(u"語");
  EXPECT_EQ(buffer->Text(), "\x93\xFA\x96\x7B\x8C\xEA := Name;");
  EXPECT_EQ(buffer->TopView()->CursorPos(), (TOTAEditPos{4, 1}));

  buffer->SetCursor({20, 1});  // past the line's twelve characters: blanks lead there
  buffer->TypeText(u"x");
  EXPECT_EQ(buffer->Text(), "\x93\xFA\x96\x7B\x8C\xEA := Name;" + std::string(7, ' ') + "x");
  EXPECT_EQ(buffer->TopView()->CursorPos(), (TOTAEditPos{21, 1}));
  SetSystemCodePage(inForce);
}

TEST(ServicesCore, OpenReadsTheFileAndBringsAnOpenOneToTheFront) {
  const std::string path = UniqueTempPath("ServicesCoreTest.pas");
  std::ofstream(path, std::ios::binary) << "unit A;\r\n";
  TProcessBindings bindings;
  TServicesCore host{bindings};
  ComPtr<TEditBuffer> first = host.Open(Utf8ToString(path));
  EXPECT_EQ(first->Text(), "unit A;\r\n");
  ComPtr<TEditBuffer> other = host.OpenText(u"B.pas", "unit B;");
  EXPECT_EQ(host.TopBuffer(), other);
  first->TypeText(u"x");
  EXPECT_EQ(host.Open(Utf8ToString(path)), first);
  EXPECT_EQ(first->Text(), "xunit A;\r\n");  // unsaved text kept
  EXPECT_EQ(host.TopBuffer(), first);
  EXPECT_EQ(host.Modules().GetModuleCount(), 2);
  EXPECT_EQ(host.Modules().CurrentModule()->GetFileName(), Utf8ToString(path));
  std::remove(path.c_str());
  EXPECT_THROW(host.Open(u"/nonexistent/C.pas"), EFOpenError);

  // A UTF-8 file's byte order mark is not in the editor's text.
  const std::string marked = UniqueTempPath("ServicesCoreTestMarked.pas");
  std::ofstream(marked, std::ios::binary) << "\xEF\xBB\xBFunit C;\r\n";
  EXPECT_EQ(host.Open(Utf8ToString(marked))->Text(), "unit C;\r\n");
  std::remove(marked.c_str());
  EXPECT_EQ(host.Modules().GetModuleCount(), 3);
}

// A file with a byte order mark is held in the system ANSI code page, and the host is told
// of each file read, once: not when an open one is opened again.
TEST(ServicesCore, FilesReadAreConvertedAndToldOnce) {
  TProcessBindings bindings;
  TServicesCore host{bindings};
  std::vector<std::pair<String, idehost::TSourceConversion>> told;
  host.SetFileReadObserver(
      [&](TEditBuffer& buffer) { told.emplace_back(buffer.GetFileName(), buffer.Conversion()); });
  const String marked = Utf8ToString(UniqueTempPath("Marked.pas")),
               plain = Utf8ToString(UniqueTempPath("Plain.pas"));
  std::ofstream(StringToUtf8(marked), std::ios::binary) << "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F"
                                                           "e \xE6\x97\xA5";
  std::ofstream(StringToUtf8(plain), std::ios::binary) << "Gr\xC3\xB6\xC3\x9F"
                                                          "e";
  const ComPtr<TEditBuffer> buffer = host.Open(marked);
  const std::string expected = StringToAnsi(u"Größe 日");
  EXPECT_EQ(buffer->Text(), expected);
  host.Open(marked);
  EXPECT_EQ(host.LoadBuffer(marked), buffer);
  EXPECT_EQ(host.LoadBuffer(plain)->Text(),
            "Gr\xC3\xB6\xC3\x9F"
            "e");
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].first, marked);
  EXPECT_EQ(told[0].second.From, idehost::TSourceEncoding::seUtf8);
  EXPECT_EQ(told[0].second.Lacking, static_cast<size_t>(std::count(expected.begin(), expected.end(), '?')));
  EXPECT_EQ(told[1].first, plain);
  EXPECT_EQ(told[1].second.From, idehost::TSourceEncoding::seBytes);
  std::remove(StringToUtf8(marked).c_str());
  std::remove(StringToUtf8(plain).c_str());
}

// A folder, a pipe or a device is no file's text: reading one could wait for a writer or
// never end.
TEST(ServicesCore, OnlyARegularFileOpens) {
  const std::filesystem::path folder = MakeTempFolder("ServicesCoreTest");
  TProcessBindings bindings;
  TServicesCore host{bindings};
  for (const std::filesystem::path& path : PathsOfOtherThanFiles(folder))
    EXPECT_THROW(host.Open(Utf8ToString(path.string())), EFOpenError) << path;
  EXPECT_EQ(host.Modules().GetModuleCount(), 0);
  std::filesystem::remove_all(folder);
}

TEST(ServicesCore, LeavesOutServicesAndItsGlobalsGoWithTheirOwner) {
  {
    TProcessBindings bindings;
    TServicesCore host(bindings, THostServices{THostService::hsEditorServices});
    EXPECT_TRUE(Supports<IOTAEditorServices>(BorlandIDEServices));
    EXPECT_FALSE(Supports<IOTAModuleServices>(BorlandIDEServices));
    EXPECT_FALSE(Supports<IOTADebuggerServices>(BorlandIDEServices));
    EXPECT_FALSE(Supports<IOTAMessageServices>(BorlandIDEServices));
    host.AnswerNextDialog({false});
    EXPECT_EQ(MessageDlg(u"Sure?", mtConfirmation, {mbOK, mbCancel}, 0), mrCancel);
    EXPECT_EQ(MessageDlg(u"Done", mtInformation, {mbOK}, 0), mrOk);
    EXPECT_EQ(host.MessageBoxes().size(), 2u);
  }
  EXPECT_FALSE(BorlandIDEServices);
  EXPECT_EQ(MessageDlg(u"No host", mtWarning, {mbOK}, 0), mrOk);
}

}  // namespace
