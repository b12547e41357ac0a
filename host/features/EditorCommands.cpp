// The code editor in idehost's scripts: opening files, moving the cursor and the block,
// typing, letting time pass, the editor's popup menu, the dialogs' answers, the breakpoints
// and messages the plug-ins made, and the IDE's shut-down.
#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"

namespace idehost {

namespace {

std::string OnOff(bool value) {
  return value ? "on" : "off";
}

// Scripts give the line first, while TOTAEditPos takes the column first: the words "3" and "7"
// become {7, 3}. Both bounds match the target types, so a value within them survives its cast
// unchanged.
TOTAEditPos EditPosArgument(const std::string& LineWord, const std::string& ColWord) {
  const auto line = static_cast<int32_t>(IntegerArgument(LineWord, "LINE", 1, INT32_MAX));
  const auto col = static_cast<int16_t>(IntegerArgument(ColWord, "COL", 1, INT16_MAX));
  return {col, line};
}

// The local ComPtr lets go of its reference on return, so the buffer lives on through references
// held elsewhere. Use the result at once, as the commands below do, and don't store it.
TEditBuffer& TopBuffer(TIDEHost& IDE) {
  ComPtr<TEditBuffer> top = IDE.Services().TopBuffer();
  if (!top) throw EScriptError(u"no file is open in the editor (use 'open PATH')");
  return *top;
}

// Looked up afresh on each call, because commands are defined before a script has necessarily
// opened a file.
TEditWindow& EditWindow(TIDEHost& IDE) {
  if (!IDE.EditWindow()) throw EScriptError(u"the editor window is not open yet (use 'open PATH')");
  return *IDE.EditWindow();
}

void DefineEditorCommands(TScriptRunner& Runner, TIDEHost& IDE) {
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
    TopBuffer(IDE).SetCursor(EditPosArgument(words[0], words[1]));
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
  Runner.Define("answer", "answer ok|cancel", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 1);
    const std::string answer = line.Words()[0];
    if (answer != "ok" && answer != "cancel") throw EScriptUsage();
    IDE.Services().AnswerNextDialog(answer == "ok");
  });
  Runner.Define("breakpoints", "breakpoints", [&IDE](const TScriptLine& line) {
    ExpectWords(line, 0);
    int number = 0;
    for (const ComPtr<TBreakpoint>& breakpoint : IDE.Services().Debugger().Breakpoints()) {
      IDE.Out() << "breakpoint " << ++number << ' ' << IDE.DisplayName(breakpoint->GetFileName()) << ':'
                << breakpoint->GetLineNumber() << " log-result=" << OnOff(breakpoint->LogResult())
                << " break=" << OnOff(breakpoint->DoBreak())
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
  explicit TEditorFeature(TIDEHost& IDE) : ide_(IDE) {}
  void DefineCommands(TScriptRunner& Runner) override { DefineEditorCommands(Runner, ide_); }

 private:
  TIDEHost& ide_;
};

}  // namespace

// The class is local to this file, so this function is how other code obtains the feature. The
// caller owns the result and must keep IDE alive as long as it.
std::unique_ptr<THostFeature> MakeEditorFeature(TIDEHost& IDE) {
  return std::make_unique<TEditorFeature>(IDE);
}

}  // namespace idehost
