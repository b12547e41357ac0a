#include <gtest/gtest.h>

#include "host/services/ServicesCore.h"
#include "platformhost/CurrentUserHive.h"
#include "platformhost/ProcessBindings.h"
#include "platform/rtl/Registry.h"
#include "platform/win32/RegistryHive.h"
#include "source/Tracepin.PluginOptions.h"
#include "source/Tracepin.Wizard.h"

using idehost::TBreakpoint;
using idehost::TEditBuffer;
using idehost::TServicesCore;

namespace {

constexpr char16_t FileName[] = u"C:\\Src\\Unit1.pas";
const std::string UnitText = "begin\r\n  x := 1;\r\n  Self.FName;\r\nend.";
constexpr TOTAEditPos OnFName{9, 3};
constexpr TOTAEditPos OnBlank{1, 3};

// The settings go in through the registry before the wizard is made, as at a start of the IDE.
class Command : public ::testing::Test {
 protected:
  void SetUp() override { bindings.BindCurrentUserHive(&hive); }
  // Releasing the wizard writes its settings, so this happens while the hive, the bindings and the
  // IDE are all still there.
  void TearDown() override { wizard.reset(); }

  void StoreSettings(uint8_t checks, const String& codeSiteTemplate = DefaultCodeSiteTemplate) {
    TRegIniFile iniFile(TracepinRegistryKey);
    iniFile.WriteInteger(SetupSection, OptionsValue, checks);
    iniFile.WriteString(SetupSection, CodeSiteMsgValue, codeSiteTemplate);
  }
  ComPtr<TEditBuffer> Open(TOTAEditPos cursor, const std::string& text = UnitText) {
    ComPtr<TEditBuffer> buffer = ide->OpenText(FileName, text);
    buffer->SetCursor(cursor);
    return buffer;
  }
  void Click() {
    // Made on the first click and kept for later ones, so settings stored after that do not reach
    // it until the wizard is reset.
    if (!wizard) wizard = ComPtr<TTRPNWizard>(new TTRPNWizard());
    wizard->TracepinMenuClick(nullptr);
  }
  const std::vector<ComPtr<TBreakpoint>>& Breakpoints() const { return ide->Debugger().Breakpoints(); }
  // Covers each trace a click could leave: a breakpoint, a message box, a tool message or a shown
  // message view.
  bool NothingHappened() const {
    return Breakpoints().empty() && ide->MessageBoxes().empty() && ide->Messages().ToolMessages().empty() &&
           ide->Messages().ShowCount() == 0;
  }

  void RestartIDE() {
    wizard.reset();
    // The old IDE goes before the new one is made. Assigning directly would destroy the old one
    // only after the new one had been constructed on the same bindings.
    ide.reset();
    ide = std::make_unique<TServicesCore>(bindings);
  }

  // Members are destroyed in reverse order, so the wizard goes before the IDE, and both go before
  // the bindings and the hive they use.
  TRegistryHive hive;
  TProcessBindings bindings;
  std::unique_ptr<TServicesCore> ide = std::make_unique<TServicesCore>(bindings);
  ComPtr<TTRPNWizard> wizard;
};

// Nothing is stored beforehand, so this shows the built-in defaults: log and break are on, and no
// dialog opens.
TEST_F(Command, DefaultSettingsMakeALoggingBreakpointOnTheCursorLine) {
  Open(OnFName);
  Click();
  ASSERT_EQ(Breakpoints().size(), 1u);
  TBreakpoint& breakpoint = *Breakpoints()[0];
  EXPECT_EQ(breakpoint.GetFileName(), FileName);
  EXPECT_EQ(breakpoint.GetLineNumber(), 3);
  EXPECT_EQ(breakpoint.EvalExpression(), u"CodeSite.Send('Self.FName', Self.FName)");
  EXPECT_TRUE(breakpoint.LogResult());
  EXPECT_TRUE(breakpoint.DoBreak());
  EXPECT_EQ(breakpoint.EditCount(), 0);
  EXPECT_TRUE(ide->MessageBoxes().empty());
}

TEST_F(Command, NoTextShowsTheWarningAndNothingElse) {
  const struct {
    const char* What;
    std::function<void()> Arrange;
  } cases[] = {
      {"cursor on a blank", [&] { Open(OnBlank); }},
      {"cursor line past the end",
       [&] {
         Open({3, 9});
       }},
      {"cursor column past the line",
       [&] {
         Open({20, 3});
       }},
      {"no current module",
       [&] {
         Open(OnFName);
         ide->Modules().SetCurrentModule(nullptr);
       }},
  };
  for (const auto& c : cases) {
    c.Arrange();
    ide->AnswerNextDialog({false});  // however the box closes, the command stops
    Click();
    ASSERT_EQ(ide->MessageBoxes().size(), 1u) << c.What;
    const TMessageDlgRequest& box = ide->MessageBoxes()[0];
    EXPECT_EQ(box.Msg, u"There is no identifier at the cursor position!");
    EXPECT_EQ(box.DlgType, mtWarning);
    EXPECT_EQ(box.Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(box.HelpCtx, 0);
    EXPECT_TRUE(Breakpoints().empty()) << c.What;
    EXPECT_TRUE(ide->Messages().ToolMessages().empty());
    RestartIDE();
  }
}

TEST_F(Command, MissingServicesOrEditorEndTheCommandSilently) {
  const TGUID services[] = {IOTAEditorServices::IID, IOTADebuggerServices::IID};
  for (const TGUID& iid : services) {
    RestartIDE();
    Open(OnBlank);  // a box would show if the command went on
    ide->Object().Withdraw(iid);
    Click();
    EXPECT_TRUE(NothingHappened()) << StringToUtf8(GUIDToString(iid));
  }
  RestartIDE();  // no file open: no top view
  Click();
  EXPECT_TRUE(NothingHappened());
  // Takes the services away while the wizard lives on, so the command must look them up on each
  // click.
  bindings.BindServices({});
  Click();
  EXPECT_TRUE(NothingHappened());
}

// Bit 8 turns on logging, 16 breaking and 32 the dialog. 7 sets only the three lowest bits and
// changes none of these; 63 sets all six, and the two extra bits of 255 make no difference.
TEST_F(Command, CheckSetDecidesTheFlagsAndTheDialog) {
  const struct {
    uint8_t Checks;
    bool LogResult;
    bool DoBreak;
    int32_t Edits;
  } cases[] = {
      {0, false, false, 0}, {8, true, false, 0}, {16, false, true, 0}, {32, false, false, 1},
      {7, false, false, 0}, {63, true, true, 1}, {255, true, true, 1},
  };
  for (const auto& c : cases) {
    wizard.reset();  // its release saves the settings it had, so store the next ones after it
    StoreSettings(c.Checks);
    // Removes the breakpoint of the previous case, so that exactly one is expected again.
    ide->Debugger().Clear();
    Open(OnFName);
    // What the breakpoint holds when its dialog opens: the dialog comes last.
    std::vector<String> atEdit;
    ide->Debugger().SetDialogHook([&](TBreakpoint& breakpoint, bool allowKeyChanges) {
      atEdit = {breakpoint.EvalExpression(), breakpoint.LogResult() ? u"log" : u"",
                breakpoint.DoBreak() ? u"break" : u"", allowKeyChanges ? u"keys" : u""};
      return false;  // cancelled: the breakpoint stays all the same
    });
    Click();
    ASSERT_EQ(Breakpoints().size(), 1u) << int{c.Checks};
    TBreakpoint& breakpoint = *Breakpoints()[0];
    EXPECT_EQ(breakpoint.EvalExpression(), u"CodeSite.Send('Self.FName', Self.FName)");
    EXPECT_EQ(breakpoint.LogResult(), c.LogResult) << int{c.Checks};
    EXPECT_EQ(breakpoint.DoBreak(), c.DoBreak) << int{c.Checks};
    EXPECT_EQ(breakpoint.EditCount(), c.Edits) << int{c.Checks};
    if (c.Edits > 0) {
      // The values seen by the dialog equal the final ones, so expression and flags were set
      // before it opened. The last item shows that the dialog may change the breakpoint's key.
      EXPECT_EQ(atEdit, (std::vector<String>{breakpoint.EvalExpression(), c.LogResult ? u"log" : u"",
                                             c.DoBreak ? u"break" : u"", u"keys"}));
    }
  }
}

TEST_F(Command, SelectionOverLinesGoesIntoEveryPlaceholder) {
  ComPtr<TEditBuffer> buffer = Open(OnBlank);
  buffer->SelectBlock({3, 2}, {8, 3});  // the cursor goes to line 3
  Click();
  ASSERT_EQ(Breakpoints().size(), 1u);
  EXPECT_EQ(Breakpoints()[0]->GetLineNumber(), 3);
  EXPECT_EQ(Breakpoints()[0]->EvalExpression(), u"CodeSite.Send('x := 1;\r\n  Self.', x := 1;\r\n  Self.)");
}

TEST_F(Command, TextComesFromViewZeroAndTheLineFromTheTopView) {
  ComPtr<TEditBuffer> buffer = Open(OnFName);
  // Moving the top view to a second view leaves view 0 with its cursor on FName. The two cursors
  // now differ, which shows which view supplies what.
  buffer->SetTopView(buffer->AddView());
  buffer->SetCursor({3, 2});  // the top view's cursor, on x
  Click();
  ASSERT_EQ(Breakpoints().size(), 1u);
  EXPECT_EQ(Breakpoints()[0]->GetLineNumber(), 2);
  EXPECT_EQ(Breakpoints()[0]->EvalExpression(), u"CodeSite.Send('Self.FName', Self.FName)");
}

// Every click asks for a breakpoint on its line; the IDE gives the line's own when it has one
// (here a disabled plain one, as F5 sets it), and the click sets its fields.
TEST_F(Command, EveryClickSetsTheBreakpointOfItsLine) {
  StoreSettings(31, u"Log(FName)");
  Open(OnFName);
  ide->Debugger().Toggle(FileName, 3);
  Breakpoints()[0]->SetEnabled(false);
  Click();
  Click();
  ASSERT_EQ(Breakpoints().size(), 1u);
  TBreakpoint& breakpoint = *Breakpoints()[0];
  EXPECT_EQ(breakpoint.GetFileName(), FileName);
  EXPECT_EQ(breakpoint.GetLineNumber(), 3);
  EXPECT_EQ(breakpoint.EvalExpression(), u"Log(FName)");  // a template without a placeholder
  EXPECT_TRUE(breakpoint.Enabled());
}

TEST_F(Command, ErrorsPassAndLeaveWhatWasDone) {
  StoreSettings(63);
  ComPtr<TEditBuffer> buffer = Open(OnFName);
  // The counts are taken before the wizard exists. Equal counts at the end show that neither the
  // wizard nor an abandoned command still holds a reference.
  const int32_t bufferReferences = buffer->RefCount();
  const int32_t viewReferences = buffer->View(0)->RefCount();
  const int32_t debuggerReferences = ide->Debugger().RefCount();
  ide->Debugger().SetDialogHook(
      [](TBreakpoint&, bool) -> bool { throw EInvalidOperation(u"dialog failed"); });
  // The dialog is the last step, so when it throws, the breakpoint already exists with its
  // expression and flags, and it stays.
  EXPECT_THROW(Click(), EInvalidOperation);
  ASSERT_EQ(Breakpoints().size(), 1u);
  EXPECT_EQ(Breakpoints()[0]->EvalExpression(), u"CodeSite.Send('Self.FName', Self.FName)");
  EXPECT_TRUE(Breakpoints()[0]->LogResult());
  EXPECT_TRUE(Breakpoints()[0]->DoBreak());
  EXPECT_EQ(Breakpoints()[0]->RefCount(), 1);  // the debugger's own

  // On a blank the command goes to the warning instead, so the second error comes from the message
  // box and no breakpoint is added.
  buffer->SetCursor(OnBlank);
  bindings.BindMessageDlgHandler(
      [](const TMessageDlgRequest&) -> int32_t { throw EInvalidOperation(u"box failed"); });
  EXPECT_THROW(Click(), EInvalidOperation);
  EXPECT_EQ(Breakpoints().size(), 1u);

  EXPECT_EQ(buffer->RefCount(), bufferReferences);
  EXPECT_EQ(buffer->View(0)->RefCount(), viewReferences);
  EXPECT_EQ(ide->Debugger().RefCount(), debuggerReferences);
  // The reader used to fetch the text must be gone too, although both commands ended in an
  // exception.
  EXPECT_EQ(buffer->LiveReaderCount(), 0);
}

// The template is scanned once and inserted text is not scanned again: a%sb keeps its own %s.
// There is no escape, so %%s gives a percent sign followed by the text. Only the lower-case %s
// counts, and quotes in the text are not doubled.
TEST(Template, EveryPlaceholderIsReplacedOnce) {
  const struct {
    String Template;
    String Text;
    String Expression;
  } cases[] = {
      {u"CodeSite.Send('%s', %s)", u"Self.FName", u"CodeSite.Send('Self.FName', Self.FName)"},
      {u"CodeSite.Send('%s', %s)", u"FName", u"CodeSite.Send('FName', FName)"},
      {u"%s", u"FName", u"FName"},
      {u"%s%s", u"ab", u"abab"},
      {u"%%s", u"sum", u"%sum"},
      {u"CodeSite.Send('%s', %s)", u"a%sb", u"CodeSite.Send('a%sb', a%sb)"},
      {u"CodeSite.Send('%s', %s)", u"Caption = 'x'", u"CodeSite.Send('Caption = 'x'', Caption = 'x')"},
      {u"CodeSite.Send('%S', x)", u"FName", u"CodeSite.Send('%S', x)"},
      {u"", u"FName", u""},
      {u"Log", u"FName", u"Log"},
      {u"%s", u"a\r\nb", u"a\r\nb"},
      {u"%", u"x", u"%"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandCodeSiteTemplate(c.Template, c.Text), c.Expression);
}

TEST_F(Command, WizardGivesItsFixedAnswers) {
  ComPtr<IOTAWizard> wizardRef(new TTRPNWizard());
  EXPECT_EQ(wizardRef->GetIDString(), u"Corvane Labs.Voskel.Tracepin");
  EXPECT_EQ(wizardRef->GetName(), u"Tracepin");
  EXPECT_EQ(wizardRef->GetState(), TWizardState{TWizardStateE::wsEnabled});
  // Execute leaves no trace; in these tests the command runs through TracepinMenuClick.
  wizardRef->Execute();
  // Asking for the notifier interface must lead to the same object as the plain upcast.
  EXPECT_EQ(Supports<IOTANotifier>(wizardRef).get(), static_cast<IOTANotifier*>(wizardRef.get()));
  EXPECT_TRUE(NothingHappened());
}

}  // namespace
