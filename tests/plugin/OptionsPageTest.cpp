// The options page: the frame that shows the settings, the handler that the IDE's options
// dialog calls, and the host's register of pages and its dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"
#include "host/services/EnvironmentOptions.h"
#include "host/services/ServicesCore.h"
#include "host/ui/OptionsDialog.h"
#include "host/ui/Svg.h"
#include "platformhost/CurrentUserHive.h"
#include "platformhost/ProcessBindings.h"
#include "platform/win32/RegistryHive.h"
#include "source/Tracepin.OptionsFrame.h"
#include "source/Tracepin.OptionsIDEInterface.h"
#include "source/Tracepin.PluginOptions.h"
#include "source/Tracepin.Wizard.h"
#include "tests/support/ErrorLog.h"
#include "tests/support/SvgPictures.h"
#include "tests/support/TempFiles.h"

using idehost::TEnvironmentOptionsServices;
using idehost::TOptionsDialog;
using idehost::TServicesCore;

namespace {

// 63 is 1 + 2 + 4 + 8 + 16 + 32, so the set holds the six checks with ordinals 0 to 5 and leaves
// bits 6 and 7 clear.
constexpr TTRPNChecks AllChecks = TTRPNChecks::FromByte(63);

// The checks the list's boxes show, as a set.
TTRPNChecks ShownChecks(TframeTRPNOptions& frame) {
  // Built from the boxes alone: row i counts as the check with ordinal i. Bits that have no row
  // cannot appear here, which is why the tests mask with 63 when they compare this with a whole
  // byte.
  TTRPNChecks shown;
  for (int i = 0; i < frame.lvOptions->Items()->Count(); ++i)
    if (frame.lvOptions->Items()->Item(i)->Checked()) shown.Include(static_cast<TTRPNCheck>(i));
  return shown;
}

// Asks the frame rather than the boxes, so bits without a row come back too. After 0xC0 | 31 is
// shown, ShownChecks gives 31 and this gives 0xC0 | 31. The text is read and dropped.
TTRPNChecks ReadChecks(TframeTRPNOptions& frame) {
  TTRPNChecks checks;
  String text;
  frame.ReadOptions(checks, text);
  return checks;
}

TEST(OptionsFrame, ListsTheSixChecksUncheckedInTheirOrder) {
  TForm dialog(nullptr);
  auto* frame = new TframeTRPNOptions(&dialog);
  TListItems& items = *frame->lvOptions->Items();
  ASSERT_EQ(items.Count(), CheckCount);
  for (int i = 0; i < CheckCount; ++i) {
    EXPECT_EQ(items[i]->Caption(), CheckCaptions[static_cast<size_t>(i)]);
    EXPECT_FALSE(items[i]->Checked()) << i;
  }
  EXPECT_EQ(items[0]->Caption(), u"Check that CodeSiteLogging is in the DPR/DPK unit list");
  EXPECT_EQ(items[5]->Caption(), u"Edit the breakpoint after its added");
  // Both variables start with values the read has to replace. If ReadOptions left either of them
  // alone on a fresh frame, the full set or "stale" would still be there.
  TTRPNChecks checks = AllChecks;
  String text = u"stale";
  frame->ReadOptions(checks, text);
  EXPECT_EQ(checks, TTRPNChecks{});
  EXPECT_EQ(text, u"");
  EXPECT_EQ(frame->lblCodeSiteMsg->Caption(), u"Code Site Message (include at least 1 %s)");
  EXPECT_EQ(frame->lblCodeSiteOptions->Caption(), u"Tracepin Options");
}

TEST(OptionsFrame, IsCreatedFromItsClassAndOwnedByTheDialog) {
  // Held by pointer so that the dialog can be destroyed at a chosen point, while the frame stays a
  // plain pointer that the dialog owns as a component.
  auto dialog = std::make_unique<TForm>(nullptr);
  TComponent* component = CreateComponentOfClass(TframeTRPNOptions::StaticClass(), dialog.get());
  auto* frame = dynamic_cast<TframeTRPNOptions*>(component);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Owner(), dialog.get());
  EXPECT_EQ(frame->ClassName(), u"TframeTRPNOptions");
  EXPECT_TRUE(frame->InheritsFrom(TFrame::StaticClass()));
  // The interface does not count: the dialog alone decides the frame's lifetime.
  ComPtr<ITRPNOptions> options = Supports<ITRPNOptions>(component);
  ASSERT_TRUE(options);
  // -1 is what a component answers when its interfaces are not reference counted. Releasing the
  // last interface pointer below therefore leaves the frame alive, and its edit box can still be
  // read.
  EXPECT_EQ(options->_AddRef(), -1);
  options->ShowOptions(DefaultChecks, u"x");
  options.reset();
  EXPECT_EQ(frame->edtCodeSiteMsg->Text(), u"x");
  // The owner takes the frame with it. The interface pointer has to be released before this, as
  // its release would otherwise be a call on a destroyed object.
  dialog.reset();
}

TEST(OptionsFrame, ShowsEachBitAndGivesBackTheWholeByte) {
  TForm dialog(nullptr);
  auto* frame = new TframeTRPNOptions(&dialog);
  // From a fuller set to a smaller one and back, so every box is set and cleared.
  for (uint8_t byte : {31, 63, 0, 255, 0xC0, 0x2A, 31}) {
    const TTRPNChecks checks = TTRPNChecks::FromByte(byte);
    frame->ShowOptions(checks, u"CodeSite.Send('%s', %s)");
    // The rows cover bits 0 to 5. For 0x2A, binary 101010, rows 1, 3 and 5 are ticked. For 0xC0 no
    // row is ticked, and still the read below must give 0xC0 back.
    EXPECT_EQ(ShownChecks(*frame).Byte(), byte & 63) << int(byte);
    TTRPNChecks read;
    String text;
    frame->ReadOptions(read, text);
    EXPECT_EQ(read.Byte(), byte);
    EXPECT_EQ(text, u"CodeSite.Send('%s', %s)");
  }
}

TEST(OptionsFrame, OnlyCheckBoxesChangeTheSet) {
  TForm dialog(nullptr);
  auto* frame = new TframeTRPNOptions(&dialog);
  // Rows 0 to 4 are ticked and row 5 is not. The two high bits have no row, so each read below
  // also tells whether a click disturbed them.
  frame->ShowOptions(TTRPNChecks::FromByte(0xC0 | 31), u"t");
  TListView& list = *frame->lvOptions;
  list.ClickCheckBox(list.Items()->Item(5));
  EXPECT_EQ(ReadChecks(*frame).Byte(), 0xC0 | 63);
  list.ClickCheckBox(list.Items()->Item(5));
  list.ClickCheckBox(list.Items()->Item(1));
  // Row 5 was ticked and is cleared again, which takes its 32 away, and row 1 takes 2: 63 - 32 - 2
  // = 29.
  EXPECT_EQ(ReadChecks(*frame).Byte(), 0xC0 | 29);
  list.ClickCheckBox(list.Items()->Item(1));
  EXPECT_EQ(ReadChecks(*frame).Byte(), 0xC0 | 31);
  // Selection changes are state changes that are no check-box changes; captions are text.
  for (int i : {5, 0, 3}) list.ClickItem(list.Items()->Item(i));
  list.Items()->Item(2)->SetCaption(u"renamed");
  EXPECT_EQ(ReadChecks(*frame).Byte(), 0xC0 | 31);
  EXPECT_FALSE(list.EditCaption(list.Items()->Item(0), u"edited"));  // the list is read-only
}

// ---------------------------------------------------------------------------
// The handler, through the host's register of pages and its dialog

// Counts the unregistrations, so a call for a handler that is gone shows.
class TCountingEnvironmentOptions : public TEnvironmentOptionsServices {
 public:
  // Counts before passing the call on, so a call for a page that the register no longer holds is
  // counted as well.
  void UnregisterAddInOptions(const ComPtr<INTAAddInOptions>& Options) override {
    ++Unregistered;
    TEnvironmentOptionsServices::UnregisterAddInOptions(Options);
  }
  int Unregistered = 0;
};

// Gives each test an empty hive, an error log and an IDE whose register of pages counts
// unregistrations. Tests register the page through the handler's static functions, open it in the
// host's dialog, and then look at the options object and the hive.
class OptionsHandler : public ::testing::Test {
 protected:
  OptionsHandler() {
    // The hive has to be bound before the options object is made at the end of this constructor,
    // because that object loads its settings as it is constructed.
    bindings.BindCurrentUserHive(&hive);
    bindings.BindExceptionHandler(TExceptionEvent(&log, &TErrorLog::Record));
    ide.Object().Offer<INTAEnvironmentOptionsServices>(environment);
    options = ComPtr<ITRPNPluginOptions>(new TTRPNPluginOptions());
  }
  ~OptionsHandler() override {
    // The handler is reached through static functions and would outlast the fixture. It is removed
    // while the IDE and the options are still there. A test that has removed it already may get
    // here too, since a second removal does nothing.
    TTRPNIDEOptionsHandler::RemoveOptionsFrameHandler();
    options.reset();
  }

  // The cast holds as long as the member points to the plug-in's own class. The test that puts a
  // recording object there must not call this.
  int32_t OptionsReferences() const { return static_cast<TTRPNPluginOptions*>(options.get())->RefCount(); }
  // Takes the same path as the wizard and then looks the page up by its caption, so the result is
  // null if no page reached the register.
  ComPtr<INTAAddInOptions> Register() {
    TTRPNIDEOptionsHandler::AddOptionsFrameHandler(options);
    return environment->FindPage(u"Tracepin");
  }
  // The dialog on the page's own frame.
  std::unique_ptr<TOptionsDialog> Open(const ComPtr<INTAAddInOptions>& page) {
    return std::make_unique<TOptionsDialog>(page, page->GetFrameClass());
  }
  static TframeTRPNOptions& FrameOf(const TOptionsDialog& dialog) {
    // A cast to a reference throws std::bad_cast instead of giving null, so a dialog with a frame
    // of another class ends the test at this point.
    return dynamic_cast<TframeTRPNOptions&>(*dialog.Frame());
  }
  // The hive as the registry holds it now (on Windows the system's registry).
  const TRegistryKey* StoredSetup() {
    // The result is null as long as nothing has been saved: loading the settings does not create
    // the Setup key. Tests use that null as proof that no save took place.
    RefreshCurrentUserHive();
    return hive.FindKey(u"Software\\Corvane\\Tracepin\\Setup");
  }
  // Gives null both when the key is missing and when the key is there without this value.
  const TRegistryValue* Stored(const String& name) {
    const TRegistryKey* setup = StoredSetup();
    return setup ? setup->FindValue(name) : nullptr;
  }
  std::optional<String> StoredString(const String& name) {
    // A missing value becomes nullopt, while a stored empty text becomes an empty string, so an
    // accepted empty template can be told from one that was not saved. The bytes are read up to
    // their terminating zero.
    const TRegistryValue* value = Stored(name);
    if (!value) return std::nullopt;
    return String(reinterpret_cast<const char16_t*>(value->Data.data()));
  }

  // Members are destroyed from the last to the first. The hive and the log stand above the
  // bindings that hold pointers to them, and the bindings above the IDE that is built on them.
  TRegistryHive hive;
  TErrorLog log;
  TProcessBindings bindings;
  TServicesCore ide{bindings};
  ComPtr<TCountingEnvironmentOptions> environment{new TCountingEnvironmentOptions()};
  ComPtr<ITRPNPluginOptions> options;
};

// Plug-in options that record the page's calls on them.
class TRecordingOptions : public TInterfaced<ITRPNPluginOptions> {
 public:
  // The getters answer with fixed values that differ from the defaults, and each call leaves its
  // name in the list, so a test can compare the exact sequence.
  String GetCodeSiteTemplate() override {
    calls.push_back("GetCodeSiteTemplate");
    return u"Log(%s)";
  }
  void SetCodeSiteTemplate(const String&) override { calls.push_back("SetCodeSiteTemplate"); }
  TTRPNChecks GetChecksOptions() override {
    calls.push_back("GetChecksOptions");
    return TTRPNChecks::FromByte(3);
  }
  void SetChecksOptions(TTRPNChecks) override { calls.push_back("SetChecksOptions"); }
  void LoadSettings() override { calls.push_back("LoadSettings"); }
  void SaveSettings() override { calls.push_back("SaveSettings"); }
  std::vector<std::string> calls;
};

TEST_F(OptionsHandler, ThePageReadsAndStoresTheOptionsInItsOrder) {
  ComPtr<TRecordingOptions> recording(new TRecordingOptions);
  // The replacement must come before Register, which hands over whatever this member holds at that
  // time. The typed pointer is kept to read the recorded calls.
  options = recording;
  const auto dialog = Open(Register());
  EXPECT_EQ(recording->calls, (std::vector<std::string>{"GetChecksOptions", "GetCodeSiteTemplate"}));
  // Drops the two reads made while opening, so the next comparison sees the calls of the close
  // alone.
  recording->calls.clear();
  dialog->DialogClosed(true);
  // The save has to be last. The setters change the object without storing it, so a save before
  // them would write the old values.
  EXPECT_EQ(recording->calls,
            (std::vector<std::string>{"SetCodeSiteTemplate", "SetChecksOptions", "SaveSettings"}));
}

TEST_F(OptionsHandler, RegistersThePageAndGivesTheFixedAnswers) {
  const ComPtr<INTAAddInOptions> page = Register();
  ASSERT_TRUE(page);
  EXPECT_EQ(environment->Pages().size(), 1u);
  EXPECT_EQ(page->GetArea(), u"");
  EXPECT_EQ(page->GetCaption(), u"Tracepin");
  EXPECT_EQ(page->GetFrameClass(), TframeTRPNOptions::StaticClass());
  EXPECT_TRUE(page->ValidateContents());
  EXPECT_EQ(page->GetHelpContext(), 0);
  EXPECT_TRUE(page->IncludeInIDEInsight());
  EXPECT_EQ(OptionsReferences(), 2);  // the wizard's (here the test's) and the handler's
}

TEST_F(OptionsHandler, UnregisteringLetsTheHandlerGoWithItsReference) {
  ComPtr<INTAAddInOptions> page = Register();
  // This local pointer would keep the handler alive after the unregistration, and with it the
  // handler's reference to the options. The count would then stay at 2 instead of falling to 1.
  page.reset();
  TTRPNIDEOptionsHandler::RemoveOptionsFrameHandler();
  EXPECT_TRUE(environment->Pages().empty());
  EXPECT_EQ(OptionsReferences(), 1);
  // The handler is gone, and so is the module's reference to it: nothing is unregistered again.
  TTRPNIDEOptionsHandler::RemoveOptionsFrameHandler();
  EXPECT_EQ(environment->Unregistered, 1);
}

TEST_F(OptionsHandler, AHandlerTheIDEReleasesIsNotUnregisteredLater) {
  // The returned pointer is dropped at once, so no reference of the test's keeps the handler alive
  // when the register gives up its pages.
  Register();
  environment->TakePages();  // the IDE drops the page by itself
  EXPECT_EQ(OptionsReferences(), 1);
  // By now the handler has been destroyed by the release above. The removal must notice that and
  // make no call to the service, which the count of 0 shows.
  TTRPNIDEOptionsHandler::RemoveOptionsFrameHandler();
  EXPECT_EQ(environment->Unregistered, 0);
}

TEST_F(OptionsHandler, WithoutTheServiceNoHandlerIsKept) {
  ide.Object().Withdraw(INTAEnvironmentOptionsServices::IID);
  TTRPNIDEOptionsHandler::AddOptionsFrameHandler(options);
  // A handler that was kept would hold a second reference and make this 2. Removing it afterwards
  // is still allowed and finds nothing to do.
  EXPECT_EQ(OptionsReferences(), 1);
  TTRPNIDEOptionsHandler::RemoveOptionsFrameHandler();
  EXPECT_TRUE(environment->Pages().empty());
}

TEST_F(OptionsHandler, TheWizardRegistersThePageAndUnregistersItAtShutDown) {
  // The wizard does on construction what Register does in the other tests. Releasing its last
  // reference destroys it, and that must unregister the page once.
  ComPtr<IOTAWizard> wizard(new TTRPNWizard());
  ASSERT_TRUE(environment->FindPage(u"Tracepin"));
  wizard.reset();
  EXPECT_TRUE(environment->Pages().empty());
  EXPECT_EQ(environment->Unregistered, 1);
}

TEST_F(OptionsHandler, OpeningShowsTheDefaults) {
  const auto dialog = Open(Register());
  TframeTRPNOptions& frame = FrameOf(*dialog);
  // The defaults are 31, rows 0 to 4. Row 5 is therefore the one box that starts empty.
  EXPECT_EQ(ShownChecks(frame), DefaultChecks);
  EXPECT_FALSE(frame.lvOptions->Items()->Item(5)->Checked());
  EXPECT_EQ(frame.edtCodeSiteMsg->Text(), u"CodeSite.Send('%s', %s)");
  dialog->DialogClosed(false);
}

TEST_F(OptionsHandler, CancelChangesNeitherTheOptionsNorTheRegistry) {
  const ComPtr<INTAAddInOptions> page = Register();
  auto dialog = Open(page);
  TframeTRPNOptions& frame = FrameOf(*dialog);
  // Row 0 starts ticked and row 5 does not, so accepting these clicks would give 31 - 1 + 32 = 62.
  // After the cancel the set must still be 31.
  frame.lvOptions->ClickCheckBox(frame.lvOptions->Items()->Item(0));
  frame.lvOptions->ClickCheckBox(frame.lvOptions->Items()->Item(5));
  frame.edtCodeSiteMsg->SetText(u"Log(%s)");
  dialog->DialogClosed(false);
  dialog.reset();
  EXPECT_EQ(options->ChecksOptions(), DefaultChecks);
  EXPECT_EQ(options->CodeSiteTemplate(), u"CodeSite.Send('%s', %s)");
  EXPECT_EQ(StoredSetup(), nullptr);
  // The same page is opened a second time. It has to fill the new frame from the options and not
  // from what the cancelled frame showed.
  dialog = Open(page);
  EXPECT_EQ(ShownChecks(FrameOf(*dialog)), DefaultChecks);
  EXPECT_EQ(FrameOf(*dialog).edtCodeSiteMsg->Text(), u"CodeSite.Send('%s', %s)");
}

TEST_F(OptionsHandler, AcceptStoresAndSavesWhatThePageShows) {
  const struct {
    const char* What;
    uint8_t Stored;               // Options in the hive before the start
    std::vector<int> Clicks;      // check boxes clicked, by row
    std::vector<int> Selections;  // rows selected
    String Template;
    uint8_t Accepted;
  } cases[] = {
      {"boxes and text", 31, {0, 5}, {}, u"Log('%s')", 62},
      {"an empty template", 31, {}, {}, u"", 31},
      {"a template without %s", 31, {}, {}, u"CodeSite.Send(Self)", 31},
      {"checked and unchecked again", 31, {2, 2, 5, 5}, {}, u"CodeSite.Send('%s', %s)", 31},
      {"rows selected", 31, {}, {0, 5, 3}, u"CodeSite.Send('%s', %s)", 31},
      {"bits 6 and 7", 255, {1}, {}, u"CodeSite.Send('%s', %s)", 253},
  };
  // In the first case, 31 loses 1 for row 0 and gains 32 for row 5, giving 62. In the last, 255
  // loses 2 for row 1, giving 253, and bits 6 and 7 survive although no box shows them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::u16string stored = Utf8ToString(std::to_string(c.Stored));
    // Two bytes for each UTF-16 unit and two for the terminating zero: "31" needs (2 + 1) * 2 = 6
    // bytes. The copy from c_str() brings the zero along.
    std::vector<BYTE> bytes((stored.size() + 1) * 2);
    std::copy_n(reinterpret_cast<const BYTE*>(stored.c_str()), bytes.size(), bytes.begin());
    // The hive is brought up to date before it is changed, since the previous case saved into the
    // registry. Publishing an older copy would undo that save.
    RefreshCurrentUserHive();
    hive.CreateKey(u"Software\\Corvane\\Tracepin\\Setup").SetValue({u"Options", REG_SZ, bytes});
    PublishCurrentUserHive();
    // A new object is needed for each case, as the stored byte is read on construction. It must
    // exist before Register passes it to the handler.
    options = ComPtr<ITRPNPluginOptions>(new TTRPNPluginOptions());
    const ComPtr<INTAAddInOptions> page = Register();
    auto dialog = Open(page);
    TframeTRPNOptions& frame = FrameOf(*dialog);
    for (int row : c.Clicks) frame.lvOptions->ClickCheckBox(frame.lvOptions->Items()->Item(row));
    for (int row : c.Selections) frame.lvOptions->ClickItem(frame.lvOptions->Items()->Item(row));
    // Set in each case, even to the default text, because the template saved by the previous case
    // is still in the hive and would be shown otherwise.
    frame.edtCodeSiteMsg->SetText(c.Template);
    ASSERT_TRUE(dialog->ValidateContents());
    dialog->DialogClosed(true);
    dialog.reset();
    EXPECT_EQ(options->ChecksOptions().Byte(), c.Accepted);
    // The template is taken as typed. An empty one and one without %s are accepted like the
    // others, although the label asks for at least one %s.
    EXPECT_EQ(options->CodeSiteTemplate(), c.Template);
    EXPECT_EQ(StoredString(u"Options"), Utf8ToString(std::to_string(c.Accepted)));
    EXPECT_EQ(StoredString(u"CodeSiteMsg"), c.Template);
    // The next opening shows what was accepted.
    dialog = Open(page);
    EXPECT_EQ(ShownChecks(FrameOf(*dialog)).Byte(), c.Accepted & 63);
    // The row check above sees at most 63. This read goes through the frame and also proves that
    // bits 6 and 7 reached the second opening.
    EXPECT_EQ(ReadChecks(FrameOf(*dialog)).Byte(), c.Accepted);
    EXPECT_EQ(FrameOf(*dialog).edtCodeSiteMsg->Text(), c.Template);
    dialog->DialogClosed(false);
    dialog.reset();
    // Each case ends with its page taken out, so the next one registers into an empty list and
    // finds its own page by the caption.
    TTRPNIDEOptionsHandler::RemoveOptionsFrameHandler();
  }
}

TEST_F(OptionsHandler, ADialogWithoutThePagesFrameReadsNoEarlierFrame) {
  const ComPtr<INTAAddInOptions> page = Register();
  TForm dialog(nullptr);
  auto* frame = new TframeTRPNOptions(&dialog);
  page->FrameCreated(frame);
  // Here the test plays the dialog and calls the page directly. After this close the page must
  // have let go of the frame, although the frame lives on.
  page->DialogClosed(false);
  // A frame that outlives its dialog's close, then a frame that is freed before the close.
  frame->edtCodeSiteMsg->SetText(u"from an earlier dialog");
  // If the page still held the frame, this accept would read the new text and save it. With no
  // frame it has to store nothing.
  page->DialogClosed(true);
  TForm laterDialog(nullptr);
  auto* freed = new TframeTRPNOptions(&laterDialog);
  page->FrameCreated(freed);
  freed->edtCodeSiteMsg->SetText(u"from a freed frame");
  // The deletion also takes the frame out of its owner, so laterDialog does not free it again. The
  // page has to forget it as well, or the accept below would read freed memory.
  delete freed;
  page->DialogClosed(true);
  EXPECT_EQ(options->CodeSiteTemplate(), u"CodeSite.Send('%s', %s)");
  EXPECT_EQ(StoredSetup(), nullptr);
}

TEST_F(OptionsHandler, AFrameOfAnotherClassFailsWithTheInvalidCast) {
  const ComPtr<INTAAddInOptions> page = Register();
  TForm dialog(nullptr);
  auto* other = new TFrame(&dialog);
  // The cast has to fail before the page keeps the frame. The accept that follows then finds no
  // frame and writes nothing.
  EXPECT_THROW(page->FrameCreated(other), EInvalidCast);
  page->DialogClosed(true);
  EXPECT_EQ(StoredSetup(), nullptr);

  // The host's dialog shows the error as the IDE does and stays usable.
  TOptionsDialog hostDialog(page, TFrame::StaticClass());
  // One entry only: the throw above was caught by the test itself, while this one went from the
  // host's dialog to the exception handler that the fixture bound.
  EXPECT_EQ(log.texts, std::vector<String>{u"EInvalidCast: Invalid class typecast"});
  hostDialog.DialogClosed(true);
  EXPECT_EQ(StoredSetup(), nullptr);
}

// The search moves on by one character after each hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(OptionsHandler, ThePictureShowsWhatThePageShows) {
  const auto dialog = Open(Register());
  TframeTRPNOptions& frame = FrameOf(*dialog);
  // Clears one of the five boxes ticked by default. Rows 1 to 4 remain, hence the four ticks
  // expected in the picture.
  frame.lvOptions->ClickCheckBox(frame.lvOptions->Items()->Item(0));
  frame.lvOptions->ClickItem(frame.lvOptions->Items()->Item(4));
  frame.edtCodeSiteMsg->SetText(u"Log(<%s> & %s)");
  const std::string svg = idehost::OptionsPageSvg(*dialog, {u"Tracepin"});
  EXPECT_EQ(Occurrences(svg, "<polyline"), 4u);         // a tick in each checked box
  EXPECT_EQ(Occurrences(svg, "fill=\"#cce8ff\""), 2u);  // the open page and the selected row
  EXPECT_NE(
      svg.find("font-weight=\"bold\" xml:space=\"preserve\">Code Site Message (include at least 1 %s)<"),
      std::string::npos);
  EXPECT_NE(svg.find("font-weight=\"bold\" xml:space=\"preserve\">Tracepin Options<"), std::string::npos);
  EXPECT_NE(svg.find(">Log(&lt;%s&gt; &amp; %s)<"), std::string::npos);
  EXPECT_NE(svg.find(">Options<"), std::string::npos);
  // The brackets around the caption make it match a complete text element and not a part of a
  // longer one.
  for (const char16_t* caption : CheckCaptions)
    EXPECT_NE(svg.find('>' + StringToUtf8(caption) + '<'), std::string::npos) << StringToUtf8(caption);
  dialog->DialogClosed(false);
}

TEST_F(OptionsHandler, ThePictureCutsALongTemplateAtItsEditBox) {
  const auto dialog = Open(Register());
  // 300 wide letters are meant to run far past the edit box, so the picture has to clip them.
  const std::string longText(300, 'W');
  FrameOf(*dialog).edtCodeSiteMsg->SetText(Utf8ToString(longText));
  const std::string svg = idehost::OptionsPageSvg(*dialog, {u"Tracepin"});
  std::smatch box;  // the edit box is the one white rectangle with its border colour
  ASSERT_TRUE(std::regex_search(
      svg, box,
      std::regex(
          R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#ffffff" stroke="#7a7a7a"/>)re")));
  const idehost::TSvgRect edit{std::stoi(box[1]), std::stoi(box[2]), std::stoi(box[3]), std::stoi(box[4])};
  const std::optional<idehost::TSvgRect> clip = ClipOfText(svg, longText);
  ASSERT_TRUE(clip);
  // The two conditions work together: the clip may not reach outside the box, and it may not be
  // much smaller either. For a box 200 wide it must be at least 192 wide.
  EXPECT_TRUE(Within(*clip, edit));
  EXPECT_GE(clip->Width, edit.Width - 8);  // all the box shows of it
  EXPECT_GE(clip->Height, 13);
  dialog->DialogClosed(false);
}

TEST(Svg, TextIsEscapedAndWhatXmlCannotHoldIsReplaced) {
  // Tab, carriage return and line feed are the control characters that XML 1.0 allows, so they
  // pass unchanged. The zero is added as a String of its own, because a literal is read only up to
  // its first zero.
  const struct {
    String text;
    std::string svg;
  } cases[] = {
      {u"Log(<%s> & \"%s\")", "Log(&lt;%s&gt; &amp; &quot;%s&quot;)"},
      {u"tab\tand\r\nlines", "tab\tand\r\nlines"},
      {u"bell\x07 nul" + String(1, u'\0') + u" esc\x1B", "bell\uFFFD nul\uFFFD esc\uFFFD"},
      {u"\uFFFE\uFFFF\xE9", "\uFFFD\uFFFD\u00E9"},
  };
  for (const auto& c : cases) EXPECT_EQ(idehost::XmlEscaped(c.text), c.svg) << c.svg;
}

// ---------------------------------------------------------------------------
// The host's side

// A page that records the dialog's calls.
class TRecordingPage : public TInterfaced<INTAAddInOptions> {
 public:
  // Stands for a page of some other plug-in: it takes a plain frame, ignores what is in it and
  // notes the calls. Tests set `valid` to decide whether OK may close the dialog.
  explicit TRecordingPage(String Caption) : caption_(std::move(Caption)) {}
  String GetArea() override { return u""; }
  String GetCaption() override { return caption_; }
  TClass GetFrameClass() override { return TFrame::StaticClass(); }
  void FrameCreated(TCustomFrame*) override { calls.push_back("FrameCreated"); }
  void DialogClosed(bool Accepted) override {
    calls.push_back(Accepted ? "DialogClosed ok" : "DialogClosed cancel");
  }
  bool ValidateContents() override { return valid; }
  int32_t GetHelpContext() override { return 0; }
  bool IncludeInIDEInsight() override { return false; }
  std::vector<std::string> calls;
  bool valid = true;

 private:
  String caption_;
};

TEST(EnvironmentOptions, KeepsPagesInOrderOnceEachUntilUnregistered) {
  ComPtr<TEnvironmentOptionsServices> services(new TEnvironmentOptionsServices());
  const ComPtr<INTAAddInOptions> first(new TRecordingPage(u"First"));
  const ComPtr<INTAAddInOptions> second(new TRecordingPage(u"Second"));
  services->RegisterAddInOptions(first);
  services->RegisterAddInOptions(second);
  // A page that is already registered is neither added again nor moved to the end, so the order
  // stays first, second.
  services->RegisterAddInOptions(first);
  EXPECT_EQ(services->Pages(), (std::vector{first, second}));
  // The lookup ignores case: "second" finds the page captioned "Second". An unknown caption gives
  // null.
  EXPECT_EQ(services->FindPage(u"second"), second);
  EXPECT_FALSE(services->FindPage(u"Third"));
  services->UnregisterAddInOptions(first);
  // The second call names a page that is no longer there and must leave the others alone.
  services->UnregisterAddInOptions(first);
  EXPECT_EQ(services->Pages(), std::vector{second});
}

// The IDE with its options dialog driven by script, and a recording page of its own.
class OptionsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    idehost::THostSettings settings;
    settings.RegistryFile = registry;
    host.emplace(out, settings, status);
    host->DefineCommands(runner);
    host->Start();
    environment = Supports<INTAEnvironmentOptionsServices>(BorlandIDEServices);
  }
  // The hive is written as the host shuts down.
  void TearDown() override {
    host.reset();
    RemoveHiveFile(registry);
  }

  // Runs script lines and gives what they printed.
  std::string Run(const std::string& lines) {
    // Empties the stream first, so the result holds the output of these lines alone. The runner
    // echoes each line after "> ", which the expected texts include.
    out.str("");
    std::istringstream script(lines);
    runner.Run(script, "test");
    return out.str();
  }
  // Registers and opens the page, then drops what that printed. The calls recorded by the page are
  // not cleared and add up over several openings.
  void OpenPage() {
    environment->RegisterAddInOptions(page);
    Run("options Recorded\n");
    out.str("");
  }

  const std::string registry = UniqueTempPath("registry.reg");
  std::ostringstream out;
  idehost::TRunStatus status;
  idehost::TScriptRunner runner{out, status};
  std::optional<idehost::TIDEHost> host;
  ComPtr<INTAEnvironmentOptionsServices> environment;
  ComPtr<TRecordingPage> page{new TRecordingPage(u"Recorded")};
};

TEST_F(OptionsDialog, AnOpenDialogClosesWhenItsPageGoesOrAtShutDown) {
  OpenPage();
  environment->UnregisterAddInOptions(page);
  EXPECT_EQ(out.str(), "dialog options closed cancel (its page was unregistered)\n");
  EXPECT_EQ(page->calls, (std::vector<std::string>{"FrameCreated", "DialogClosed cancel"}));
  // The dialog and the register have both let go, and the fixture's own pointer is the one left.
  EXPECT_EQ(page->RefCount(), 1);

  OpenPage();
  host->Shutdown();
  EXPECT_EQ(page->calls.back(), "DialogClosed cancel");
  EXPECT_EQ(page->RefCount(), 1);
  // The output is compared after the host is destroyed as well, which shows that destroying it
  // after an explicit shut-down prints nothing more.
  host.reset();
  // The page left registered is named first, then released with the dialog before the
  // libraries would go.
  EXPECT_EQ(out.str(), "leftover page Recorded\ndialog options closed cancel (shut-down)\n");
}

TEST_F(OptionsDialog, OkKeepsTheDialogOpenWhileItsPageIsNotValid) {
  OpenPage();
  page->valid = false;
  EXPECT_EQ(Run("ok\n"), "> ok\ndialog options stays open: the page \"Recorded\" is not valid\n");
  // A refused OK must not tell the page that the dialog closed, so the opening is still the only
  // call.
  EXPECT_EQ(page->calls, std::vector<std::string>{"FrameCreated"});
  page->valid = true;
  EXPECT_EQ(Run("ok\n"), "> ok\ndialog options closed ok\n");
  EXPECT_EQ(page->calls.back(), "DialogClosed ok");
  // Leaves no page behind for the shut-down in TearDown to report.
  environment->UnregisterAddInOptions(page);
}

}  // namespace
