// The code editor in idehost's scripts: opening files, moving the cursor and the block,
// typing and the other edits, saving, letting time pass, the editor's popup menu, the
// dialogs' answers, the breakpoints and messages, and the IDE's shut-down.
#include "host/features/HostFeature.h"
#include "host/script/ScriptRunner.h"
#include "host/ui/EditWindow.h"
#include "platform/rtl/CodePages.h"

namespace idehost {

namespace {

std::string OnOff(bool value) {
  return value ? "on" : "off";
}

// A position's LINE and COL. The page's LINE lies within the top file's text: an edit at a
// line far below it would first fill the text with every line between. With no file open the
// line fails anyway.
TCommand Position(TCommand Command, TIDEFace& IDE) {
  return Command.Integer("LINE", 1, INT32_MAX)
      .PageAtMost([&IDE] {
        const ComPtr<TEditBuffer> top = IDE.Services().TopBuffer();
        return top ? int64_t{top->LineCount()} : INT32_MAX;
      })
      .Integer("COL", 1, INT16_MAX);
}

TOTAEditPos PositionArgument(const TArguments& Arguments, size_t First) {
  return {static_cast<int16_t>(Arguments.Integer(First + 1)), static_cast<int32_t>(Arguments.Integer(First))};
}

TEditBuffer& TopBuffer(TIDEFace& IDE) {
  ComPtr<TEditBuffer> top = IDE.Services().TopBuffer();
  if (!top) throw EScriptError(u"no file is open in the editor (use 'open PATH')");
  return *top;
}

// N, a breakpoint as the breakpoints command numbers them.
TCommand BreakpointNumber(TCommand Command, TIDEFace& IDE) {
  return Command.Integer("N", 1, [&IDE] {
    const auto& breakpoints = IDE.Services().Debugger().Breakpoints();
    if (breakpoints.empty()) throw EScriptError(u"there are no breakpoints");
    return static_cast<int64_t>(breakpoints.size());
  });
}

ComPtr<TBreakpoint> BreakpointArgument(TIDEFace& IDE, const TArguments& Arguments) {
  return IDE.Services().Debugger().Breakpoints()[static_cast<size_t>(Arguments.Integer(0)) - 1];
}

// "ok", "cancel", or "ok EXPRESSION LOG-RESULT BREAK": an OK with the breakpoint dialog's
// fields changed to these.
TDialogAnswer AnswerArgument(const TArguments& Arguments) {
  const bool ok = Arguments.Word(0) == "ok";
  if (!Arguments.Has(1)) return {ok, std::nullopt};
  if (!ok) throw EScriptUsage();
  return {true, TBreakpointFields{Arguments.Text(1), Arguments.On(2), Arguments.On(3)}};
}

TEditWindow& EditWindow(TIDEFace& IDE) {
  if (!IDE.EditWindow()) throw EScriptError(u"the editor window is not open yet (use 'open PATH')");
  return *IDE.EditWindow();
}

void DefineEditorCommands(TScriptRunner& Runner, TIDEFace& IDE) {
  Runner.Define(TCommand("open").Rest("PATH").OpensFile().PageMay(), [&IDE](const TArguments& arguments) {
    const std::string& path = arguments.Word(0);
    // A file that cannot be opened is the script's failure, as a project that cannot be.
    try {
      IDE.OpenFile(path);
    } catch (const EFOpenError& error) {
      IDE.Status().Fail();
      IDE.ReportError(error, BelowWorkingFolder);
    }
  });
  Runner.Define(Position(TCommand("cursor"), IDE).PageMay(), [&IDE](const TArguments& arguments) {
    // As a click in the editor: the block goes, so no later edit reaches text out of sight.
    TEditBuffer& top = TopBuffer(IDE);
    top.SetCursor(PositionArgument(arguments, 0));
    top.ClearBlock();
  });
  Runner.Define(Position(Position(TCommand("select"), IDE), IDE).PageMay(), [&IDE](const TArguments& arguments) {
    const TOTAEditPos from = PositionArgument(arguments, 0), to = PositionArgument(arguments, 2);
    // Selected backwards (a drag upwards), the block still starts where the text does and the
    // cursor stays where the selection ended.
    const bool backwards = to.Line < from.Line || (to.Line == from.Line && to.Col < from.Col);
    TEditBuffer& buffer = TopBuffer(IDE);
    buffer.SelectBlock(backwards ? to : from, backwards ? from : to);
    buffer.SetCursor(to);
  });
  Runner.Define(TCommand("unselect").PageMay(), [&IDE](const TArguments&) {
    TopBuffer(IDE).ClearBlock();
  });
  Runner.Define(TCommand("type").Text("TEXT").Remark("escapes \\n, \\r, \\t, \\xHH, \\\", \\\\").PageMay(),
                [&IDE](const TArguments& arguments) { TopBuffer(IDE).TypeText(arguments.Text(0)); });
  Runner.Define(TCommand("lines").Integer("FROM", 1, INT32_MAX).Integer("COUNT", 0, INT32_MAX),
                [&IDE](const TArguments& arguments) {
                  const TEditBuffer& top = TopBuffer(IDE);
                  const auto from = static_cast<int32_t>(arguments.Integer(0));
                  const auto count = static_cast<int32_t>(arguments.Integer(1));
                  for (int32_t number = from; number <= top.LineCount() && number - from < count; ++number)
                    IDE.Out() << "line " << number << ' '
                              << EscapeText(StringToUtf8(AnsiToString(top.LineBytes(number)))) << '\n';
                });
  Runner.Define(TCommand("backspace").PageMay(), [&IDE](const TArguments&) {
    TopBuffer(IDE).DeleteBackward();
  });
  Runner.Define(TCommand("delete").PageMay(), [&IDE](const TArguments&) {
    TopBuffer(IDE).DeleteForward();
  });
  Runner.Define(TCommand("undo").PageMay(), [&IDE](const TArguments&) {
    TopBuffer(IDE).Undo();
  });
  Runner.Define(TCommand("redo").PageMay(), [&IDE](const TArguments&) {
    TopBuffer(IDE).Redo();
  });
  // The IDE's clipboard: what the popup's Cut, Copy and Paste do.
  for (const auto& [name, method] : {std::pair{"cut", &TServicesCore::Cut}, std::pair{"copy", &TServicesCore::Copy},
                                     std::pair{"paste", &TServicesCore::Paste}}) {
    // A structured binding is captured through a variable of its own (clang before 16).
    Runner.Define(TCommand(name).PageMay(), [&IDE, command = method](const TArguments&) {
      TopBuffer(IDE);
      (IDE.Services().*command)();
    });
  }
  Runner.Define(TCommand("save").PageMay(), [&IDE](const TArguments&) {
    try {
      TopBuffer(IDE).Save();
    } catch (const EFCreateError& error) {
      IDE.Status().Fail();
      IDE.ReportError(error, BelowWorkingFolder);
    }
  });
  // The page's own clock lets time pass as it does outside; a wait it sends is short, so that
  // one tab cannot hold the IDE's thread for days of simulated timers.
  Runner.Define(TCommand("wait").Integer("MS", 0, UINT32_MAX).PageAtMost(60000).PageMay(),
                [](const TArguments& arguments) {
                  Application->AdvanceTime(static_cast<uint32_t>(arguments.Integer(0)));
                });
  Runner.Define(TCommand("menu"), [&IDE](const TArguments&) {
    const TMenuItem& items = *EditWindow(IDE).Popup().Items();
    for (int i = 0; i < items.Count(); ++i) {
      const TMenuItem& item = *items.Items(i);
      IDE.Out() << "item " << EscapeText(StringToUtf8(item.Caption()))
                << " name=" << EscapeText(StringToUtf8(item.Name())) << " image=" << item.ImageIndex()
                << '\n';
    }
  });
  Runner.Define(TCommand("click").Rest("CAPTION").PageMay(), [&IDE](const TArguments& arguments) {
    const std::string& caption = arguments.Word(0);
    TMenuItem* item = EditWindow(IDE).Popup().Items()->Find(Utf8ToString(caption));
    if (!item)
      throw EScriptError(Utf8ToString("the editor's popup menu has no item '" + EscapeText(caption) + "'"));
    item->Click();
  });
  Runner.Define(TCommand("answer")
                    .Choice({"ok", "cancel"})
                    .Optional()
                    .Text("EXPRESSION", TEmptyArgument::eaAllowed)
                    .OnOff("LOG-RESULT")
                    .OnOff("BREAK")
                    .Remark("an OK of the breakpoint dialog that changes its fields; LOG-RESULT and BREAK on|off"),
                [&IDE](const TArguments& arguments) { IDE.Services().AnswerNextDialog(AnswerArgument(arguments)); });
  const auto lineOfTopBuffer = [&IDE] { return int64_t{TopBuffer(IDE).LineCount()}; };
  Runner.Define(TCommand("toggle-breakpoint").Optional().Integer("LINE", 1, lineOfTopBuffer).PageMay(),
                [&IDE](const TArguments& arguments) {
                  TEditBuffer& top = TopBuffer(IDE);
                  const int32_t number = arguments.Has(0) ? static_cast<int32_t>(arguments.Integer(0))
                                                          : top.TopView()->CursorPos().Line;
                  IDE.Services().Debugger().Toggle(top.GetFileName(), number);
                });
  Runner.Define(BreakpointNumber(TCommand("delete-breakpoint"), IDE).PageMay(), [&IDE](const TArguments& arguments) {
    IDE.Services().Debugger().Remove(BreakpointArgument(IDE, arguments));
  });
  Runner.Define(BreakpointNumber(TCommand("enable-breakpoint"), IDE).OnOff().PageMay(), [&IDE](const TArguments& arguments) {
    BreakpointArgument(IDE, arguments)->SetEnabled(arguments.On(1));
  });
  Runner.Define(BreakpointNumber(TCommand("edit-breakpoint"), IDE).PageMay(), [&IDE](const TArguments& arguments) {
    BreakpointArgument(IDE, arguments)->Edit(true);
  });
  Runner.Define(TCommand("breakpoints"), [&IDE](const TArguments&) {
    int number = 0;
    for (const ComPtr<TBreakpoint>& breakpoint : IDE.Services().Debugger().Breakpoints()) {
      IDE.Out() << "breakpoint " << ++number << ' ' << IDE.DisplayName(breakpoint->GetFileName()) << ':'
                << breakpoint->GetLineNumber() << " log-result=" << OnOff(breakpoint->LogResult())
                << " break=" << OnOff(breakpoint->DoBreak()) << (breakpoint->Enabled() ? "" : " enabled=off")
                << " expression=" << EscapeText(StringToUtf8(breakpoint->EvalExpression())) << '\n';
    }
  });
  Runner.Define(TCommand("messages"), [&IDE](const TArguments&) {
    for (const TToolMessage& message : IDE.Services().Messages().ToolMessages()) {
      IDE.Out() << "message [" << EscapeText(StringToUtf8(message.Prefix)) << "] "
                << EscapeText(StringToUtf8(message.Text)) << " @ " << IDE.DisplayName(message.FileName) << ':'
                << message.Line << ':' << message.Column << '\n';
    }
  });
  Runner.Define(TCommand("shutdown"), [&IDE](const TArguments&) {
    IDE.Shutdown();
  });
}

class TEditorFeature : public THostFeature {
 public:
  explicit TEditorFeature(TIDEFace& IDE) : ide_(IDE) {}
  void DefineCommands(TScriptRunner& Runner) override { DefineEditorCommands(Runner, ide_); }

 private:
  TIDEFace& ide_;
};

}  // namespace

std::unique_ptr<THostFeature> MakeEditorFeature(TIDEFace& IDE) {
  return std::make_unique<TEditorFeature>(IDE);
}

}  // namespace idehost
