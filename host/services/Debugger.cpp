#include "host/services/Debugger.h"

#include <algorithm>

namespace idehost {

bool TBreakpoint::Edit(bool AllowKeyChanges) {
  if (!owner_) return false;
  ++editCount_;
  // A copy, so a hook that replaces itself while the dialog is open stays alive.
  const TBreakpointDialogHook hook = owner_->dialogHook_;
  return hook ? hook(*this, AllowKeyChanges) : true;
}

TDebuggerServices::~TDebuggerServices() {
  Clear();
}

// A line holds one source breakpoint: asked for another, it gives the one it has, enabled as
// a new one would be, for the caller to set its fields.
ComPtr<IOTABreakpoint> TDebuggerServices::NewSourceBreakpoint(const String& FileName, int32_t LineNumber,
                                                              const ComPtr<IOTAProcess>&) {
  const auto there = std::find_if(breakpoints_.begin(), breakpoints_.end(), [&](const ComPtr<TBreakpoint>& breakpoint) {
    return breakpoint->lineNumber_ == LineNumber && SameText(breakpoint->fileName_, FileName);
  });
  if (there != breakpoints_.end()) {
    (*there)->SetEnabled(true);
    return *there;
  }
  breakpoints_.emplace_back(new TBreakpoint(this, FileName, LineNumber));
  return breakpoints_.back();
}

void TBreakpointFields::ApplyTo(TBreakpoint& Breakpoint) const {
  Breakpoint.SetEvalExpression(Expression);
  Breakpoint.SetLogResult(LogResult);
  Breakpoint.SetDoBreak(DoBreak);
}

void TDebuggerServices::Remove(const ComPtr<TBreakpoint>& Breakpoint) {
  Breakpoint->owner_ = nullptr;
  std::erase(breakpoints_, Breakpoint);
}

void TDebuggerServices::Toggle(const String& FileName, int32_t LineNumber) {
  const size_t before = breakpoints_.size();
  std::erase_if(breakpoints_, [&](const ComPtr<TBreakpoint>& breakpoint) {
    const bool there = breakpoint->lineNumber_ == LineNumber && SameText(breakpoint->fileName_, FileName);
    if (there) breakpoint->owner_ = nullptr;
    return there;
  });
  if (breakpoints_.size() == before) NewSourceBreakpoint(FileName, LineNumber, nullptr);
}

void TDebuggerServices::MoveLines(const String& FileName, const TLineChange& Change) {
  std::erase_if(breakpoints_, [&](const ComPtr<TBreakpoint>& breakpoint) {
    if (!SameText(breakpoint->fileName_, FileName)) return false;
    const std::optional<int32_t> line = Change.LineAfter(breakpoint->lineNumber_);
    if (!line) breakpoint->owner_ = nullptr;
    breakpoint->lineNumber_ = line.value_or(breakpoint->lineNumber_);
    return !line;
  });
}

void TDebuggerServices::Clear() {
  for (const ComPtr<TBreakpoint>& breakpoint : breakpoints_) breakpoint->owner_ = nullptr;
  breakpoints_.clear();
}

}  // namespace idehost
