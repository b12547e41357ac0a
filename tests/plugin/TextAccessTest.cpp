#include <gtest/gtest.h>

#include "host/services/ServicesCore.h"
#include "platformhost/ProcessBindings.h"
#include "platformhost/SystemCodePage.h"
#include "platform/rtl/CodePages.h"
#include "source/Tracepin.Functions.h"

using idehost::TEditBuffer;
using idehost::TServicesCore;
using idehost::TFormEditor;
using idehost::THostService;
using idehost::TModule;
using idehost::TReadRequest;

namespace {

// Members are built from the top down, so host gets a finished bindings and is destroyed before
// it. inForce_ takes the code page before a test body can change it, and TearDown puts it back.
class TextAccess : public ::testing::Test {
 protected:
  void TearDown() override { SetSystemCodePage(inForce_); }

  ComPtr<TEditBuffer> Open(std::string text) { return host.OpenText(u"C:\\Src\\Unit1.pas", std::move(text)); }
  static ComPtr<IOTASourceEditor> AsSourceEditor(const ComPtr<TEditBuffer>& buffer) { return buffer; }

  TProcessBindings bindings;

  TServicesCore host{bindings};
  const UINT inForce_ = GetACP();
};

struct TIdentifierCase {
  std::string Line;
  int16_t Col;
  String Expected;
};

// The scan is uneven: backward it takes full stops along with the name, forward a full stop ends
// it. So column 9 of "  Self.FName;" gives "Self.FName", but column 4 gives "Self". Digits end
// both directions: from column 12 of "x := Edit1.Text;" the backward scan takes the full stop at
// 11 and halts at the 1, which leaves ".Text".
const TIdentifierCase IdentifierCases[] = {
    {"  Self.FName;", 9, u"Self.FName"},  // N of FName
    {"  Self.FName;", 4, u"Self"},        // e of Self
    {"  Self.FName;", 7, u"Self"},        // the full stop
    {"  Self.FName;", 13, u""},           // the semicolon
    {"  Self.FName;", 1, u""},            // a blank
    {"x := Edit1.Text;", 7, u"Edit"},     // d of Edit1
    {"x := Edit1.Text;", 12, u".Text"},   // T of Text
    {"x := Edit1.Text;", 10, u""},        // the digit 1
    {"Result := FName", 12, u"FName"},    // N
    {"Result := FName", 15, u"FName"},    // the last e
    {"a := b", 6, u"b"},
    {"FName", 1, u"FName"},
    {"FName", 6, u""},            // one past the end of the line
    {"caf\xE9", 4, u""},          // a character above U+007F
    {"caf\xE9Name", 5, u"Name"},  // ... ends the backward scan
    {"Name\xE9x", 1, u"Name"},    // ... and the forward scan
    {"_a.b_c", 6, u"_a.b_c"},
    {"FName", 0, u""},  // columns below 1 point at nothing
};

TEST_F(TextAccess, IdentifierAtCursorScansFromTheCursorColumn) {
  for (const TIdentifierCase& c : IdentifierCases) {
    // The line stands between two others, so the line is found among several.
    ComPtr<TEditBuffer> buffer = Open("begin\r\n" + c.Line + "\nend.");
    // Positions are written column first, then line. The break before the line is CR LF and the
    // one after it a lone LF, and each must count as one break.
    EXPECT_EQ(IdentifierAtCursor(AsSourceEditor(buffer), {c.Col, 2}), c.Expected)
        << c.Line << " at " << c.Col;
  }
}

TEST_F(TextAccess, PositionsOffTheTextGiveNoIdentifier) {
  ComPtr<TEditBuffer> buffer = Open("FName\r\n");
  EXPECT_EQ(IdentifierAtCursor(AsSourceEditor(buffer), {1, 2}), u"");  // a break at the end adds no line
  EXPECT_EQ(IdentifierAtCursor(AsSourceEditor(buffer), {1, 0}), u"");
  ComPtr<TEditBuffer> empty = Open("");
  EXPECT_EQ(IdentifierAtCursor(AsSourceEditor(empty), {1, 1}), u"");
}

// A request is {position, bytes asked for, bytes delivered}. A full block cannot show that the
// text has ended, so 2048 bytes need a third request that delivers 0, while 1500 bytes end with a
// short second one of 1500 - 1024 = 476.
TEST_F(TextAccess, BufferIsReadInBlocksUntilOneComesShort) {
  const struct {
    size_t Size;
    std::vector<TReadRequest> Requests;
  } cases[] = {
      {2048, {{0, 1024, 1024}, {1024, 1024, 1024}, {2048, 1024, 0}}},
      {1500, {{0, 1024, 1024}, {1024, 1024, 476}}},
      {1024, {{0, 1024, 1024}, {1024, 1024, 0}}},
      {0, {{0, 1024, 0}}},
  };
  for (const auto& c : cases) {
    std::string text;
    for (size_t i = 0; i < c.Size; ++i) text += static_cast<char>('a' + i % 26);
    if (!text.empty()) text[c.Size / 2] = '\x80';
    ComPtr<TEditBuffer> buffer = Open(text);
    buffer->ClearReadRequests();
    EXPECT_EQ(ReadEditorText(AsSourceEditor(buffer)), AnsiToString(text)) << c.Size;
    EXPECT_EQ(buffer->ReadRequests(), c.Requests) << c.Size;
    EXPECT_EQ(buffer->LiveReaderCount(), 0);
  }
}

// On Windows only the system's ANSI code page can be in force: ctest runs this test once more
// under Wine with the Japanese one (ansi-code-page-932).
TEST_F(TextAccess, DoubleByteCharacterAcrossABlockBoundaryIsReadWhole) {
  if (!Win32StandIn && GetACP() != 932) GTEST_SKIP() << "needs the ANSI code page 932; it is " << GetACP();
  SetSystemCodePage(932);
  // "日" (0x93 0xFA) starts at byte 1023, the last of the first block.
  const std::string text = std::string(1023, 'a') + "\x93\xFA" + "b";
  ComPtr<TEditBuffer> buffer = Open(text);
  // The pair's second byte opens the second block. Converting block by block would cut the
  // character in two, so the bytes must be joined before they are converted.
  EXPECT_EQ(ReadEditorText(AsSourceEditor(buffer)), String(1023, u'a') + u"日b");
}

struct TSelectionCase {
  const char* What;
  TOTAEditPos From;
  TOTAEditPos To;
  String Expected;
};

// The end position is exclusive: {3, 1} to {14, 1} covers columns 3 to 13, hence the blank after
// FName. A column beyond the line, such as 40, stops at the line's end without its break. For an
// empty or reversed block, the word at the cursor is returned instead.
TEST_F(TextAccess, SelectionWinsOnlyWhenItsStartIsBeforeItsEnd) {
  const std::string text = "  Self.FName := 'x';\r\n  Caption(1);\r\nend.";
  const TSelectionCase cases[] = {
      {"within a line", {3, 1}, {14, 1}, u"Self.FName "},
      {"over a line break", {17, 1}, {14, 2}, u"'x';\r\n  Caption(1);"},
      {"past the end of a line", {17, 1}, {40, 1}, u"'x';"},
      {"start equals end", {5, 2}, {5, 2}, u"Self.FName"},
      {"start after end", {5, 2}, {3, 2}, u"Self.FName"},
  };
  for (const TSelectionCase& c : cases) {
    ComPtr<TEditBuffer> buffer = Open(text);
    buffer->SelectBlock(c.From, c.To);
    buffer->SetCursor({9, 1});  // on N of FName, away from the block
    buffer->ClearReadRequests();
    EXPECT_EQ(TextUnderCursor(), c.Expected) << c.What;
    EXPECT_EQ(buffer->LiveReaderCount(), 0);
  }
}

TEST_F(TextAccess, SelectedTextIsReadWithOneRequest) {
  ComPtr<TEditBuffer> buffer = Open("abc\ndef");
  buffer->SelectBlock({2, 1}, {2, 2});
  buffer->ClearReadRequests();
  EXPECT_EQ(ReadSelectedText(AsSourceEditor(buffer)), u"bc\nd");
  EXPECT_EQ(buffer->ReadRequests(), (std::vector<TReadRequest>{{1, 4, 4}}));
}

TEST_F(TextAccess, ModuleSourceEditorIsTheFirstFileEditorThatIsOne) {
  ComPtr<TEditBuffer> first(new TEditBuffer(u"Unit1.pas"));
  ComPtr<TEditBuffer> second(new TEditBuffer(u"Unit1.inc"));
  ComPtr<TModule> module(new TModule(u"Unit1.pas"));
  EXPECT_FALSE(ModuleSourceEditor(module));
  module->AddFileEditor(ComPtr<IOTAEditor>(new TFormEditor(u"Unit1.dfm")));
  EXPECT_FALSE(ModuleSourceEditor(module));
  module->AddFileEditor(first);
  module->AddFileEditor(second);
  EXPECT_EQ(ModuleSourceEditor(module), AsSourceEditor(first));
  EXPECT_FALSE(ModuleSourceEditor(nullptr));
}

TEST_F(TextAccess, NoCurrentSourceEditorGivesNoText) {
  ComPtr<TEditBuffer> buffer = Open("FName");
  EXPECT_EQ(TextUnderCursor(), u"FName");

  ComPtr<TModule> formOnly(new TModule(u"Form1.dfm"));
  formOnly->AddFileEditor(ComPtr<IOTAEditor>(new TFormEditor(u"Form1.dfm")));
  host.Modules().AddModule(formOnly);
  host.Modules().SetCurrentModule(formOnly);
  EXPECT_EQ(TextUnderCursor(), u"");
  host.Modules().SetCurrentModule(nullptr);
  EXPECT_FALSE(CurrentSourceEditor());
  EXPECT_EQ(TextUnderCursor(), u"");

  const ComPtr<IBorlandIDEServices> services = BorlandIDEServices;
  bindings.BindServices({});
  EXPECT_FALSE(CurrentSourceEditor());
  EXPECT_EQ(TextUnderCursor(), u"");
  bindings.BindServices(services);
  EXPECT_EQ(buffer->ReadRequests().size(), 1u);  // only the first call read the buffer
}

// Having no services at all counts as having no editor, but services that are present and lack the
// module interface are an error, which passes through both functions.
TEST_F(TextAccess, ServicesWithoutModuleServicesFailTheCast) {
  host.Object().Withdraw(IOTAModuleServices::IID);
  EXPECT_THROW(CurrentSourceEditor(), EIntfCastError);
  EXPECT_THROW(TextUnderCursor(), EIntfCastError);
}

// A source editor whose reader fails at its second request, as a broken IDE call would.
class TFailingReader : public TInterfaced<IOTAEditReader> {
 public:
  explicit TFailingReader(bool* destroyed) : destroyed_(destroyed) {}
  ~TFailingReader() override { *destroyed_ = true; }
  // Position 0 is answered in full, so a whole-text read goes on to a second block and fails
  // there. A read that starts further in fails at once.
  int32_t GetText(int32_t Position, char* Buffer, int32_t Count) override {
    if (Position > 0) throw EInvalidOperation(u"read failed");
    std::fill_n(Buffer, Count, 'a');
    return Count;
  }

 private:
  bool* destroyed_;
};

// CreateReader clears the flag and the reader's destructor sets it, so true means that the latest
// reader is gone. The flag belongs to the caller and must outlive the editor and its readers.
class TFailingEditor : public TInterfaced<IOTASourceEditor> {
 public:
  explicit TFailingEditor(bool* readerDestroyed) : readerDestroyed_(readerDestroyed) {}
  String GetFileName() override { return u"Failing.pas"; }
  ComPtr<IOTAEditReader> CreateReader() override {
    *readerDestroyed_ = false;
    return ComPtr<IOTAEditReader>(new TFailingReader(readerDestroyed_));
  }
  int32_t GetEditViewCount() override { return 1; }
  ComPtr<IOTAEditView> GetEditView(int32_t) override { return viewBuffer_->TopView(); }
  TOTACharPos BlockStart() override { return {1, 1}; }
  TOTACharPos BlockAfter() override { return {3, 1}; }

 private:
  bool* readerDestroyed_;
  // Only lends its view, for the block's positions.
  ComPtr<TEditBuffer> viewBuffer_{new TEditBuffer(u"Failing.pas", std::string(2048, 'a'))};
};

TEST_F(TextAccess, ReaderErrorsPassAndTheReaderIsReleased) {
  bool readerDestroyed = false;
  ComPtr<IOTASourceEditor> editor(new TFailingEditor(&readerDestroyed));
  EXPECT_THROW(ReadEditorText(editor), EInvalidOperation);
  EXPECT_TRUE(readerDestroyed);
  EXPECT_THROW(IdentifierAtCursor(editor, {1, 1}), EInvalidOperation);
  EXPECT_TRUE(readerDestroyed);
  EXPECT_THROW(ReadSelectedText(editor), EInvalidOperation);  // the block starts at byte 1
  EXPECT_TRUE(readerDestroyed);
}

}  // namespace
