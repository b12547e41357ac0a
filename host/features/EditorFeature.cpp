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

TOTAEditPos EditPosArgument(const std::string& LineWord, const std::string& ColWord) {
  const auto line = static_cast<int32_t>(IntegerArgument(LineWord, "LINE", 1, INT32_MAX));
  const auto col = static_cast<int16_t>(IntegerArgument(ColWord, "COL", 1, INT16_MAX));
  return {col, line};
}

TEditBuffer& TopBuffer(TIDEFace& IDE) {
  ComPtr<TEditBuffer> top = IDE.Services().TopBuffer();
  if (!top) throw EScriptError(u"no file is open in the editor (use 'open PATH')");
  return *top;
}

bool OnOffArgument(const std::string& Word) {
  if (Word != "on" && Word != "off") throw EScriptUsage();
  return Word == "on";
}

// The breakpoint numbered as the breakpoints command numbers them.
ComPtr<TBreakpoint> BreakpointArgument(TIDEFace& IDE, const std::string& Word) {
  const auto& breakpoints = IDE.Services().Debugger().Breakpoints();
  if (breakpoints.empty()) throw EScriptError(u"there are no breakpoints");
  const auto number = IntegerArgument(Word, "N", 1, static_cast<int64_t>(breakpoints.size()));
  return breakpoints[static_cast<size_t>(number) - 1];
}

// "ok", "cancel", or "ok EXPRESSION LOG-RESULT BREAK": an OK with the breakpoint dialog's
// fields changed to these.
TDialogAnswer AnswerArgument(const TScriptLine& Line) {
  const auto [answer, fields] = SplitFirstWord(Line.Arguments);
  if (answer != "ok" && answer != "cancel") throw EScriptUsage();
  if (fields.empty()) return {answer == "ok", std::nullopt};
  if (answer != "ok") throw EScriptUsage();
  const auto [rest, doBreak] = SplitLastWord(fields);
  const auto [expression, logResult] = SplitLastWord(rest);
  if (expression.empty() || rest.empty()) throw EScriptUsage();
  return {true, TBreakpointFields{TextArgument(expression), OnOffArgument(logResult), OnOffArgument(doBreak)}};
}

TEditWindow& EditWindow(TIDEFace& IDE) {
  if (!IDE.EditWindow()) throw EScriptError(u"the editor window is not open yet (use 'open PATH')");
  return *IDE.EditWindow();
}

void DefineEditorCommands(TScriptRunner& Runner, TIDEFace& IDE) {
  Runner.Define("open", "open PATH", [&IDE](const TScriptLine& line) {
    const std::string path = RestArgument(line.Arguments);
    // A file that cannot be opened is the script's failure, as a project that cannot be.
    try {
      IDE.OpenFile(path);
    } catch (const EFOpenError& error) {
      IDE.Status().Fail();
      IDE.ReportError(error, BelowWorkingFolder);
    }
  });
  Runner.Define("cursor", "cursor LINE COL", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 2);
    const auto words = line.Words();
    // As a click in the editor: the block goes, so no later edit reaches text out of sight.
    TEditBuffer& top = TopBuffer(IDE);
    top.SetCursor(EditPosArgument(words[0], words[1]));
    top.ClearBlock();
  });
  Runner.Define("select", "select LINE COL LINE COL", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 4);
    const auto words = line.Words();
    const TOTAEditPos from = EditPosArgument(words[0], words[1]), to = EditPosArgument(words[2], words[3]);
    // Selected backwards (a drag upwards), the block still starts where the text does and the
    // cursor stays where the selection ended.
    const bool backwards = to.Line < from.Line || (to.Line == from.Line && to.Col < from.Col);
    TEditBuffer& buffer = TopBuffer(IDE);
    buffer.SelectBlock(backwards ? to : from, backwards ? from : to);
    buffer.SetCursor(to);
  });
  Runner.Define("unselect", "unselect", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
    TopBuffer(IDE).ClearBlock();
  });
  Runner.Define("type", "type TEXT (escapes \\n, \\r, \\t, \\xHH, \\\", \\\\)",
                [&IDE](const TScriptLine& line) {
                  const String text = TextArgument(line.Arguments);
                  TopBuffer(IDE).TypeText(text);
                });
  Runner.Define("lines", "lines FROM COUNT", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 2);
    const TEditBuffer& top = TopBuffer(IDE);
    const auto from = static_cast<int32_t>(IntegerArgument(line.Words()[0], "FROM", 1, INT32_MAX));
    const auto count = static_cast<int32_t>(IntegerArgument(line.Words()[1], "COUNT", 0, INT32_MAX));
    for (int32_t number = from; number <= top.LineCount() && number - from < count; ++number)
      IDE.Out() << "line " << number << ' ' << EscapeText(StringToUtf8(AnsiToString(top.LineBytes(number)))) << '\n';
  });
  Runner.Define("backspace", "backspace", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
    TopBuffer(IDE).DeleteBackward();
  });
  Runner.Define("delete", "delete", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
    TopBuffer(IDE).DeleteForward();
  });
  Runner.Define("undo", "undo", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
    TopBuffer(IDE).Undo();
  });
  Runner.Define("redo", "redo", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
    TopBuffer(IDE).Redo();
  });
  // The IDE's clipboard: what the popup's Cut, Copy and Paste do.
  for (const auto& [name, method] : {std::pair{"cut", &TServicesCore::Cut}, std::pair{"copy", &TServicesCore::Copy},
                                     std::pair{"paste", &TServicesCore::Paste}}) {
    // A structured binding is captured through a variable of its own (clang before 16).
    Runner.Define(name, name, [&IDE, command = method](const TScriptLine& line) {
      ExpectWords(line, 0);
      TopBuffer(IDE);
      (IDE.Services().*command)();
    });
  }
  Runner.Define("save", "save", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
    try {
      TopBuffer(IDE).Save();
    } catch (const EFCreateError& error) {
      IDE.Status().Fail();
      IDE.ReportError(error, BelowWorkingFolder);
    }
  });
  Runner.Define("wait", "wait MS", [](const TScriptLine& line) {
    ExpectWords(line, 1);
    Application->AdvanceTime(static_cast<uint32_t>(IntegerArgument(line.Words()[0], "MS", 0, UINT32_MAX)));
  });
  Runner.Define("menu", "menu", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
    const TMenuItem& items = *EditWindow(IDE).Popup().Items();
    for (int i = 0; i < items.Count(); ++i) {
      const TMenuItem& item = *items.Items(i);
      IDE.Out() << "item " << EscapeText(StringToUtf8(item.Caption()))
                << " name=" << EscapeText(StringToUtf8(item.Name())) << " image=" << item.ImageIndex()
                << '\n';
    }
  });
  Runner.Define("click", "click CAPTION", [&IDE](const TScriptLine& line) {
    const std::string caption = RestArgument(line.Arguments);
    TMenuItem* item = EditWindow(IDE).Popup().Items()->Find(Utf8ToString(caption));
    if (!item)
      throw EScriptError(Utf8ToString("the editor's popup menu has no item '" + EscapeText(caption) + "'"));
    item->Click();
  });
  Runner.Define("answer", "answer ok|cancel (or: answer ok EXPRESSION LOG-RESULT BREAK, the breakpoint dialog's fields, on|off)",
                [&IDE](const TScriptLine& line) { IDE.Services().AnswerNextDialog(AnswerArgument(line)); });
  Runner.Define("toggle-breakpoint", "toggle-breakpoint [LINE]", [&IDE](const TScriptLine& line) {
    if (line.Words().size() > 1) throw EScriptUsage();
    TEditBuffer& top = TopBuffer(IDE);
    const int32_t number = line.Words().empty() ? top.TopView()->CursorPos().Line
                                                : static_cast<int32_t>(IntegerArgument(line.Words()[0], "LINE", 1, top.LineCount()));
    IDE.Services().Debugger().Toggle(top.GetFileName(), number);
  });
  Runner.Define("delete-breakpoint", "delete-breakpoint N", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 1);
    IDE.Services().Debugger().Remove(BreakpointArgument(IDE, line.Words()[0]));
  });
  Runner.Define("enable-breakpoint", "enable-breakpoint N on|off", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 2);
    const ComPtr<TBreakpoint> breakpoint = BreakpointArgument(IDE, line.Words()[0]);
    breakpoint->SetEnabled(OnOffArgument(line.Words()[1]));
  });
  Runner.Define("edit-breakpoint", "edit-breakpoint N", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 1);
    BreakpointArgument(IDE, line.Words()[0])->Edit(true);
  });
  Runner.Define("breakpoints", "breakpoints", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
    int number = 0;
    for (const ComPtr<TBreakpoint>& breakpoint : IDE.Services().Debugger().Breakpoints()) {
      IDE.Out() << "breakpoint " << ++number << ' ' << IDE.DisplayName(breakpoint->GetFileName()) << ':'
                << breakpoint->GetLineNumber() << " log-result=" << OnOff(breakpoint->LogResult())
                << " break=" << OnOff(breakpoint->DoBreak()) << (breakpoint->Enabled() ? "" : " enabled=off")
                << " expression=" << EscapeText(StringToUtf8(breakpoint->EvalExpression())) << '\n';
    }
  });
  Runner.Define("messages", "messages", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
    for (const TToolMessage& message : IDE.Services().Messages().ToolMessages()) {
      IDE.Out() << "message [" << EscapeText(StringToUtf8(message.Prefix)) << "] "
                << EscapeText(StringToUtf8(message.Text)) << " @ " << IDE.DisplayName(message.FileName) << ':'
                << message.Line << ':' << message.Column << '\n';
    }
  });
  Runner.Define("shutdown", "shutdown", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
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
