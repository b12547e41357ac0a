// A services object that stands between a plug-in and the IDE's services: it passes every
// call of the IDE's editor, module, debugger and message contracts on, and makes one chosen
// call raise instead, so a test can prove what a plug-in leaves behind when any IDE call fails.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platformhost/ProcessBindings.h"
#include "ide/ToolsAPI.h"

namespace idehost {

// The error an injected fault raises, in place of the IDE call.
DECLARE_EXCEPTION(EInjectedFault, Exception)

struct TFaultState;

class TFaultInjector {
 public:
  // Binds BorlandIDEServices, through Bindings, to a wrapper of the services it holds now,
  // and binds those again at destruction. The
  // FailingCall-th IDE call made through the wrapper, counted from 1, raises EInjectedFault
  // without reaching the IDE; 0 lets every call through. Everything the wrapper hands out is
  // wrapped likewise, and the same IDE object always comes back as the same wrapper.
  TFaultInjector(TProcessBindings& Bindings, int32_t FailingCall);
  ~TFaultInjector();
  TFaultInjector(const TFaultInjector&) = delete;
  TFaultInjector& operator=(const TFaultInjector&) = delete;

  // The calls made, as "IOTAEditorServices.TopView", in order; the failing one included.
  const std::vector<std::string>& Calls() const;

 private:
  TProcessBindings& bindings_;
  std::shared_ptr<TFaultState> state_;  // shared with the wrappers, which may outlive this
  ComPtr<IBorlandIDEServices> saved_;
};

}  // namespace idehost
