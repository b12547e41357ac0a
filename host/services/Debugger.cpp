#include "host/services/Debugger.h"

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

ComPtr<IOTABreakpoint> TDebuggerServices::NewSourceBreakpoint(const String& FileName, int32_t LineNumber,
                                                              const ComPtr<IOTAProcess>&) {
  breakpoints_.emplace_back(new TBreakpoint(this, FileName, LineNumber));
  return breakpoints_.back();
}

void TDebuggerServices::Clear() {
  for (const ComPtr<TBreakpoint>& breakpoint : breakpoints_) breakpoint->owner_ = nullptr;
  breakpoints_.clear();
}

}  // namespace idehost
