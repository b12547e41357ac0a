// Editing a buffer as the IDE's editor does: the keys, undo, saving in the encoding the file
// was read in, and what is kept by line following the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"
#include "host/services/ServicesCore.h"
#include "platformhost/ProcessBindings.h"
#include "platformhost/WholeFiles.h"
#include "tests/support/TempFiles.h"

using idehost::EFCreateError;
using idehost::TEditBuffer;
using idehost::TServicesCore;

namespace {

std::string FileBytes(const std::filesystem::path& File) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(File, bytes)) << File;
  return bytes;
}

void WriteBytes(const std::filesystem::path& File, const std::string& Bytes) {
  std::ofstream(File, std::ios::binary) << Bytes;
}

TEST(Editing, KeysEditTheTextAsTheEditorDoes) {
  using TKey = std::function<void(TEditBuffer&)>;
  const TKey backspace = [](TEditBuffer& b) { b.DeleteBackward(); };
  const TKey del = [](TEditBuffer& b) { b.DeleteForward(); };
  const TKey typeX = [](TEditBuffer& b) { b.TypeText(u"X"); };
  const struct {
    const char* What;
    TOTAEditPos Cursor;
    TOTAEditPos BlockFrom, BlockTo;  // equal: no block
    TKey Key;
    std::string Text;
    TOTAEditPos CursorAfter;
  } cases[] = {
      {"backspace in a line", {3, 1}, {}, {}, backspace, "ac\r\nde\r\nf", {2, 1}},
      {"backspace at a line's start joins it to the one before", {1, 2}, {}, {}, backspace, "abcde\r\nf", {4, 1}},
      {"backspace at the text's start does nothing", {1, 1}, {}, {}, backspace, "abc\r\nde\r\nf", {1, 1}},
      {"backspace past a line's end only moves the cursor", {6, 2}, {}, {}, backspace, "abc\r\nde\r\nf", {5, 2}},
      {"delete in a line", {1, 1}, {}, {}, del, "bc\r\nde\r\nf", {1, 1}},
      {"delete at a line's end joins the next", {3, 2}, {}, {}, del, "abc\r\ndef", {3, 2}},
      {"delete past a line's end joins the next at the cursor", {5, 2}, {}, {}, del, "abc\r\nde  f", {5, 2}},
      {"delete at the text's end does nothing", {2, 3}, {}, {}, del, "abc\r\nde\r\nf", {2, 3}},
      {"backspace deletes the block only", {1, 1}, {2, 1}, {2, 2}, backspace, "ae\r\nf", {2, 1}},
      {"delete deletes a block selected upwards", {1, 1}, {2, 2}, {2, 1}, del, "ae\r\nf", {2, 1}},
      {"typing over the block replaces it", {1, 1}, {2, 1}, {3, 1}, typeX, "aXc\r\nde\r\nf", {3, 1}},
  };
  for (const auto& c : cases) {
    ComPtr<TEditBuffer> buffer(new TEditBuffer(u"a.pas", "abc\r\nde\r\nf"));
    buffer->SetCursor(c.Cursor);
    if (!(c.BlockFrom == c.BlockTo)) buffer->SelectBlock(c.BlockFrom, c.BlockTo);
    c.Key(*buffer);
    EXPECT_EQ(buffer->Text(), c.Text) << c.What;
    EXPECT_EQ(buffer->TopView()->CursorPos(), c.CursorAfter) << c.What;
    EXPECT_EQ(buffer->BlockStart(), buffer->BlockAfter()) << c.What;
  }
}

TEST(Editing, TheBreakANewLineTakesIsTheTextsFirst) {
  const struct {
    std::string Text, Break;
  } cases[] = {{"a\nb\r\nc", "\n"}, {"a\r\nb\nc", "\r\n"}, {"a\rb", "\r"}, {"a\n", "\n"}, {"ab", "\r\n"}, {"", "\r\n"}};
  for (const auto& c : cases) EXPECT_EQ(TEditBuffer(u"a.pas", c.Text).LineBreak(), c.Break) << c.Text;
}

TEST(Editing, APasteTakesTheFilesLineBreak) {
  const struct {
    std::string Text;
    std::u16string Pasted;
    std::string After;
  } cases[] = {{"a\nb", u"x\r\ny\rz\n", "x\ny\nz\na\nb"},
               {"a\r\nb", u"x\ny\r\n", "x\r\ny\r\na\r\nb"},
               {"a\rb", u"x\r\n\n", "x\r\ra\rb"},
               {"ab", u"x\ny", "x\r\nyab"}};
  for (const auto& c : cases) {
    ComPtr<TEditBuffer> buffer(new TEditBuffer(u"a.pas", c.Text));
    buffer->SetCursor({1, 1});
    buffer->Paste(c.Pasted);
    EXPECT_EQ(buffer->Text(), c.After) << c.Text;
  }
}

// The lines an edit leaves are those of the text cut afresh, however the edit meets the
// breaks (a CR typed before an LF, a break deleted between a CR and an LF, padding past the end).
TEST(Editing, AnEditCutsTheLinesAsTheWholeTextWouldBe) {
  std::mt19937 random(17);
  const auto pick = [&](int Count) { return static_cast<int>(random() % static_cast<unsigned>(Count)); };
  const auto piece = [&] {
    static constexpr char16_t Characters[] = u"ab\r\n";
    String text;
    for (int i = pick(4); i >= 0; --i) text += Characters[pick(4)];
    return text;
  };
  ComPtr<TEditBuffer> buffer(new TEditBuffer(u"a.pas", "a\r\nb\rc\nd"));
  for (int edit = 0; edit < 2000; ++edit) {
    const TOTAEditPos at{static_cast<int16_t>(pick(4) + 1), pick(buffer->LineCount() + 1) + 1};
    switch (pick(6)) {
      case 0: buffer->SetCursor(at); buffer->TypeText(piece()); break;
      case 1: buffer->SetCursor(at); buffer->DeleteBackward(); break;
      case 2: buffer->SetCursor(at); buffer->DeleteForward(); break;
      case 3: buffer->SelectBlock(at, {static_cast<int16_t>(pick(4) + 1), pick(buffer->LineCount()) + 1}); buffer->TypeText(piece()); break;
      case 4: buffer->Undo(); break;
      default: buffer->Redo(); break;
    }
    ComPtr<TEditBuffer> fresh(new TEditBuffer(u"a.pas", buffer->Text()));
    ASSERT_EQ(buffer->LineCount(), fresh->LineCount()) << "edit " << edit;
    for (int32_t line = 1; line <= fresh->LineCount(); ++line)
      ASSERT_EQ(buffer->LineBytes(line), fresh->LineBytes(line)) << "edit " << edit << ", line " << line;
  }
}

// A page holding lines tells by the version that another has edited them, even within one
// run of typing and with the line count unchanged.
TEST(Editing, EveryChangeOfTheTextChangesItsVersionAndNothingElseDoes) {
  ComPtr<TEditBuffer> buffer(new TEditBuffer(u"a.pas", "begin\r\nend."));
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"typing", [&] { buffer->TypeText(u"Q"); }},
      {"typing on", [&] { buffer->TypeText(u"Q"); }},
      {"backspace", [&] { buffer->DeleteBackward(); }},
      {"undo", [&] { buffer->Undo(); }},
      {"redo", [&] { buffer->Redo(); }},
      {"a new text", [&] { buffer->SetText("begin"); }},
  };
  for (const auto& [what, step] : steps) {
    const uint64_t before = buffer->TextVersion();
    step();
    EXPECT_NE(buffer->TextVersion(), before) << what;
  }
  const uint64_t before = buffer->TextVersion();
  buffer->SetCursor({2, 1});
  buffer->SelectBlock({1, 1}, {3, 1});
  (void)buffer->LineCount();
  EXPECT_EQ(buffer->TextVersion(), before);
}

TEST(Editing, UndoTakesBackWhatTheUserDidAsOneEditAndKnowsTheSavedText) {
  ComPtr<TEditBuffer> buffer(new TEditBuffer(u"a.pas", "begin\r\nend."));
  buffer->SetCursor({6, 1});
  for (const char16_t* key : {u";", u" ", u"x"}) buffer->TypeText(key);  // one run of typing
  buffer->DeleteBackward();
  buffer->DeleteBackward();  // and one of backspaces
  buffer->SetCursor({1, 2});
  buffer->TypeText(u"y");  // elsewhere: an edit of its own
  EXPECT_EQ(buffer->Text(), "begin;\r\nyend.");
  EXPECT_TRUE(buffer->Modified());

  ASSERT_TRUE(buffer->Undo());
  EXPECT_EQ(buffer->Text(), "begin;\r\nend.");
  ASSERT_TRUE(buffer->Undo());
  EXPECT_EQ(buffer->Text(), "begin; x\r\nend.");
  EXPECT_EQ(buffer->TopView()->CursorPos(), (TOTAEditPos{9, 1}));
  ASSERT_TRUE(buffer->Undo());
  EXPECT_EQ(buffer->Text(), "begin\r\nend.");
  EXPECT_FALSE(buffer->Modified());  // back to the text as it was read
  EXPECT_FALSE(buffer->Undo());

  ASSERT_TRUE(buffer->Redo());
  EXPECT_EQ(buffer->Text(), "begin; x\r\nend.");
  buffer->TypeText(u"z");  // a new edit: nothing is left to redo, and it does not join the redone one
  EXPECT_FALSE(buffer->Redo());
  buffer->Undo();
  EXPECT_EQ(buffer->Text(), "begin; x\r\nend.");

  // A cut, and a paste over a block, each come back whole with the block they had.
  buffer->SelectBlock({1, 1}, {6, 1});
  EXPECT_EQ(buffer->CutBlock(), u"begin");
  buffer->SelectBlock({1, 2}, {4, 2});
  buffer->Paste(u"start\r\n");
  EXPECT_EQ(buffer->Text(), "; x\r\nstart\r\n.");
  buffer->Undo();
  EXPECT_EQ(buffer->Text(), "; x\r\nend.");
  EXPECT_EQ(buffer->BlockStart(), (TOTACharPos{0, 2}));
  EXPECT_EQ(buffer->BlockAfter(), (TOTACharPos{3, 2}));
  buffer->Undo();
  EXPECT_EQ(buffer->Text(), "begin; x\r\nend.");
}

// Each line's breakpoints and messages follow its text; a line whose text is all deleted takes
// its breakpoints, and its messages point where it was.
TEST(Editing, BreakpointsAndMessagesFollowTheirLines) {
  const std::string text = "l1\r\nl2\r\nl3\r\nl4\r\nl5";
  const struct {
    const char* What;
    std::function<void(TEditBuffer&)> Edit;
    std::vector<int32_t> Lines;  // of the breakpoints set on lines 2, 3 and 4
    std::vector<int32_t> MessageLines;  // of the messages on lines 2, 3 and 4
  } cases[] = {
      {"a line inserted above",
       [](TEditBuffer& b) {
         b.SetCursor({3, 1});
         b.TypeText(u"\r\n");
       },
       {3, 4, 5}, {3, 4, 5}},
      {"a line split at its start goes down with its text",
       [](TEditBuffer& b) {
         b.SetCursor({1, 3});
         b.TypeText(u"x\r\n");
       },
       {2, 4, 5}, {2, 4, 5}},
      {"a line split after its start stays",
       [](TEditBuffer& b) {
         b.SetCursor({2, 3});
         b.TypeText(u"\r\n");
       },
       {2, 3, 5}, {2, 3, 5}},
      {"a line joined to the one above goes up",
       [](TEditBuffer& b) {
         b.SetCursor({1, 3});
         b.DeleteBackward();
       },
       {2, 2, 3}, {2, 2, 3}},
      {"whole lines deleted",
       [](TEditBuffer& b) {
         b.SelectBlock({1, 2}, {1, 4});
         b.DeleteForward();
       },
       {2}, {2, 2, 2}},
      {"undone, the lines come back, the deleted breakpoints do not",
       [](TEditBuffer& b) {
         b.SelectBlock({1, 2}, {1, 4});
         b.DeleteForward();
         b.Undo();
       },
       {4}, {4, 4, 4}},
      {"typed past the last line",
       [](TEditBuffer& b) {
         b.SetCursor({1, 9});
         b.TypeText(u"x");
       },
       {2, 3, 4}, {2, 3, 4}},
  };
  for (const auto& c : cases) {
    TProcessBindings bindings;
    TServicesCore host{bindings};
    host.OpenText(u"A.pas", text);
    const ComPtr<TEditBuffer> buffer = host.OpenText(u"a.pas", text);  // the same file, letter case ignored
    host.OpenText(u"B.pas", text);
    Pointer ref = nullptr;
    for (int32_t line : {2, 3, 4}) {
      host.Debugger().NewSourceBreakpoint(u"A.pas", line, nullptr);
      host.Debugger().NewSourceBreakpoint(u"B.pas", line, nullptr);
      host.Messages().AddToolMessage(u"A.pas", u"m", u"p", line, 1, nullptr, ref);
    }
    c.Edit(*buffer);
    std::vector<int32_t> lines, otherLines, messageLines;
    for (const auto& breakpoint : host.Debugger().Breakpoints())
      (breakpoint->GetFileName() == u"A.pas" ? lines : otherLines).push_back(breakpoint->GetLineNumber());
    for (const auto& message : host.Messages().ToolMessages()) messageLines.push_back(message.Line);
    EXPECT_EQ(lines, c.Lines) << c.What;
    EXPECT_EQ(otherLines, (std::vector<int32_t>{2, 3, 4})) << c.What << ": another file's stay";
    EXPECT_EQ(messageLines, c.MessageLines) << c.What;
  }
}

// A message's column follows the text after it on its line, as its line does.
TEST(Editing, MessageColumnsFollowTheirText) {
  using TPlace = std::pair<int32_t, int32_t>;  // line, column
  const struct {
    const char* What;
    std::function<void(TEditBuffer&)> Edit;
    TPlace D, Y;  // of the messages at "d" (line 1, column 4) and at "y" (line 2, column 2)
  } cases[] = {
      {"typed before", [](TEditBuffer& b) { b.SetCursor({2, 1}); b.TypeText(u"XY"); }, {1, 6}, {2, 2}},
      {"typed after", [](TEditBuffer& b) { b.SetCursor({5, 1}); b.TypeText(u"XY"); }, {1, 4}, {2, 2}},
      {"deleted before", [](TEditBuffer& b) { b.SelectBlock({2, 1}, {4, 1}); b.DeleteForward(); }, {1, 2}, {2, 2}},
      {"deleted with it", [](TEditBuffer& b) { b.SelectBlock({3, 1}, {6, 1}); b.DeleteForward(); }, {1, 3}, {2, 2}},
      {"split before", [](TEditBuffer& b) { b.SetCursor({3, 1}); b.TypeText(u"\r\n"); }, {2, 2}, {3, 2}},
      {"lines typed before", [](TEditBuffer& b) { b.SetCursor({3, 1}); b.TypeText(u"X\r\nY"); }, {2, 3}, {3, 2}},
      {"joined to the line above", [](TEditBuffer& b) { b.SetCursor({1, 2}); b.DeleteBackward(); }, {1, 4}, {1, 8}},
      {"undone", [](TEditBuffer& b) { b.SetCursor({2, 1}); b.TypeText(u"XY"); b.Undo(); }, {1, 4}, {2, 2}},
  };
  for (const auto& c : cases) {
    TProcessBindings bindings;
    TServicesCore host{bindings};
    const ComPtr<TEditBuffer> buffer = host.OpenText(u"A.pas", "abcdef\r\nxyz");
    Pointer ref = nullptr;
    host.Messages().AddToolMessage(u"A.pas", u"d", u"p", 1, 4, nullptr, ref);
    host.Messages().AddToolMessage(u"A.pas", u"y", u"p", 2, 2, nullptr, ref);
    c.Edit(*buffer);
    const auto& messages = host.Messages().ToolMessages();
    EXPECT_EQ(TPlace(messages[0].Line, messages[0].Column), c.D) << c.What;
    EXPECT_EQ(TPlace(messages[1].Line, messages[1].Column), c.Y) << c.What;
  }
}

TEST(Editing, SaveWritesTheTextBackInTheEncodingItWasReadIn) {
  const struct {
    const char* What;
    std::string Bytes;
    std::string Edited;  // after "ä" typed at the start
  } cases[] = {
      {"8-bit", "Gr\xF6\xDF" "e\r\n\x80\x81", "\xE4Gr\xF6\xDF" "e\r\n\x80\x81"},
      {"UTF-8 with its mark", "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\r\n",
       "\xEF\xBB\xBF\xC3\xA4Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\r\n"},
      {"UTF-16 LE with its mark", std::string("\xFF\xFEG\0\xF6\0\xAC\x20\r\0\n\0", 12),
       std::string("\xFF\xFE\xE4\0G\0\xF6\0\xAC\x20\r\0\n\0", 14)},
      {"UTF-16 BE with its mark", std::string("\xFE\xFF\0G\0\xF6\x20\xAC\0\r\0\n", 12),
       std::string("\xFE\xFF\0\xE4\0G\0\xF6\x20\xAC\0\r\0\n", 14)},
  };
  const std::filesystem::path file = UniqueTempPath("Saved.pas");
  for (const auto& c : cases) {
    WriteBytes(file, c.Bytes);
    TProcessBindings bindings;
    TServicesCore host{bindings};
    const ComPtr<TEditBuffer> buffer = host.Open(Utf8ToString(file.string()));
    buffer->Save();
    EXPECT_EQ(FileBytes(file), c.Bytes) << c.What << ": unchanged, byte for byte";
    buffer->TypeText(u"ä");
    ASSERT_TRUE(buffer->Modified());
    buffer->Save();
    EXPECT_FALSE(buffer->Modified()) << c.What;
    EXPECT_EQ(FileBytes(file), c.Edited) << c.What;
  }

  // What became '?' on opening would become '?' in the file: it is not written.
  const std::string lossy = "\xEF\xBB\xBF\xE6\x97\xA5 x";
  WriteBytes(file, lossy);
  TProcessBindings bindings;
  TServicesCore host{bindings};
  const ComPtr<TEditBuffer> buffer = host.Open(Utf8ToString(file.string()));
  buffer->TypeText(u"y");
  EXPECT_THROW(buffer->Save(), EFCreateError);
  EXPECT_EQ(FileBytes(file), lossy);
  EXPECT_TRUE(buffer->Modified());
  std::filesystem::remove(file);
}

// The finding the plug-in posts goes once the user types the unit into the program and clicks
// again; saved, the program is its old bytes with what was typed.
TEST(Editing, TheFindingGoesOnceTheUnitIsTypedAndTheProgramIsSaved) {
  const std::filesystem::path previous = std::filesystem::current_path();
  const std::filesystem::path folder = MakeTempFolder("EditingTest");
  std::filesystem::copy(TRACEPIN_SOURCE_DIR "/examples", folder / "examples", std::filesystem::copy_options::recursive);
  std::filesystem::current_path(folder);
  const std::string program = FileBytes("examples/Greeter/Greeter.dpr");
  const std::string registryFile = UniqueTempPath("editing.reg");
  std::ostringstream out;
  {
    idehost::THostSettings settings;
    settings.Experts = {TRACEPIN_PLUGIN_PATH};
    settings.RegistryFile = registryFile;
    settings.ProjectFile = "examples/Greeter/Greeter.dproj";
    idehost::TRunStatus status;
    idehost::TIDEHost ide(out, settings, status);
    idehost::TScriptRunner runner(out, status);
    ide.DefineCommands(runner);
    ide.Start();
    std::istringstream script(
        "open examples/Greeter/GreeterMain.pas\nwait 1000\ncursor 34 4\nclick Trace&pin\nmessages\n"
        "clear-messages\nopen examples/Greeter/Greeter.dpr\ncursor 4 3\ntype \"CodeSiteLogging,\\n  \"\nsave\n"
        "open examples/Greeter/GreeterMain.pas\nclick Trace&pin\nmessages\n");
    runner.Run(script, "editing.script");
    EXPECT_FALSE(status.Failed());
    ide.Shutdown();
  }
  const std::string transcript = out.str();
  const size_t cleared = transcript.find("> clear-messages");
  ASSERT_NE(cleared, std::string::npos) << transcript;
  EXPECT_NE(transcript.find("CodeSiteLogging NOT FOUND"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("CodeSiteLogging NOT FOUND", cleared), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("debugging DCUs", cleared), std::string::npos) << transcript;
  std::string expected = program;
  expected.insert(program.find("Vcl.Forms"), "CodeSiteLogging,\n  ");
  EXPECT_EQ(FileBytes("examples/Greeter/Greeter.dpr"), expected);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  std::filesystem::remove(registryFile);
}

}  // namespace
