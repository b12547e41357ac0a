// The host's debugger services: the breakpoints created, in order, each with the dialog
// that edits it; they move with the lines of their file as it is edited.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "host/services/LineChange.h"
#include "ide/ToolsAPI.h"

namespace idehost {

class TDebuggerServices;

class TBreakpoint : public TInterfaced<IOTABreakpoint> {
 public:
  TBreakpoint(TDebuggerServices* Owner, String FileName, int32_t LineNumber)
      : owner_(Owner), fileName_(std::move(FileName)), lineNumber_(LineNumber) {}

  String GetFileName() override { return fileName_; }
  int32_t GetLineNumber() override { return lineNumber_; }
  String EvalExpression() override { return evalExpression_; }
  void SetEvalExpression(const String& Value) override { evalExpression_ = Value; }
  bool LogResult() override { return logResult_; }
  void SetLogResult(bool Value) override { logResult_ = Value; }
  bool DoBreak() override { return doBreak_; }
  void SetDoBreak(bool Value) override { doBreak_ = Value; }
  // Modal: the debugger's dialog hook decides how it closes. A breakpoint whose debugger
  // is gone opens no dialog and gives false.
  bool Edit(bool AllowKeyChanges) override;

  int32_t EditCount() const { return editCount_; }
  // A disabled breakpoint stays in the list and does nothing when its line runs.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value) { enabled_ = Value; }

 private:
  friend class TDebuggerServices;
  TDebuggerServices* owner_;
  String fileName_;
  int32_t lineNumber_;
  String evalExpression_;
  bool logResult_ = false;
  bool doBreak_ = true;
  bool enabled_ = true;
  int32_t editCount_ = 0;
};

// What the breakpoint dialog's fields hold when it closes with OK.
struct TBreakpointFields {
  String Expression;
  bool LogResult = false;
  bool DoBreak = true;
  void ApplyTo(TBreakpoint& Breakpoint) const;
};

// Closes a breakpoint's dialog: true for OK.
using TBreakpointDialogHook = std::function<bool(TBreakpoint& Breakpoint, bool AllowKeyChanges)>;

class TDebuggerServices : public TInterfaced<IOTADebuggerServices> {
 public:
  ~TDebuggerServices() override;

  ComPtr<IOTABreakpoint> NewSourceBreakpoint(const String& FileName, int32_t LineNumber,
                                             const ComPtr<IOTAProcess>& Process) override;

  // Without a hook the dialog closes with OK.
  void SetDialogHook(TBreakpointDialogHook Hook) { dialogHook_ = std::move(Hook); }
  // In the order of creation.
  const std::vector<ComPtr<TBreakpoint>>& Breakpoints() const { return breakpoints_; }
  // Deletes one, as the breakpoint list does; its dialog no longer opens.
  void Remove(const ComPtr<TBreakpoint>& Breakpoint);
  // What the gutter does: removes the breakpoints on the file's line (letter case ignored),
  // or sets a plain one there when there is none.
  void Toggle(const String& FileName, int32_t LineNumber);
  // The file's breakpoints follow their lines' text; one whose line went goes with it.
  void MoveLines(const String& FileName, const TLineChange& Change);
  void Clear();

 private:
  friend class TBreakpoint;
  std::vector<ComPtr<TBreakpoint>> breakpoints_;
  TBreakpointDialogHook dialogHook_;
};

}  // namespace idehost
