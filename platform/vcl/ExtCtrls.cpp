#include "platform/vcl/ExtCtrls.h"

#include "platform/rtl/PlatformHost.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/PropertyTable.h"

DEFINE_COMPONENT_CLASS(TTimer, TComponent)

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  TellObjectMade(TPlatformObject::poTimer, this);
}

TTimer::~TTimer() {
  Application->Clock().Stop(this);
  TellObjectFreed(TPlatformObject::poTimer, this);
}

void TTimer::SetInterval(uint32_t Value) {
  if (Value == interval_) return;
  interval_ = Value;
  UpdateTimer();
}

void TTimer::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  onTimer_ = std::move(Value);
  UpdateTimer();
}

bool TTimer::Running() const {
  return Application->Clock().IsRunning(this);
}

// Calls onTimer_ without a check: UpdateTimer takes a timer with no handler off the clock.
void TTimer::Timer() {
  onTimer_(this);
}

void TTimer::Fire() {
  Application->HandleErrorsOf(this, [this] { Timer(); });
}

void TTimer::UpdateTimer() {
  TSimulatedClock& clock = Application->Clock();
  if (enabled_ && interval_ != 0 && onTimer_)
    clock.Start(this, interval_, [this] { Fire(); });
  else
    clock.Stop(this);
}

namespace {

[[maybe_unused]] const bool registered = [] {
  RegisterClass(TTimer::StaticClass());
  TPropertiesOf<TTimer>()
      .Add(u"Enabled", &TTimer::SetEnabled)
      .Add(u"Interval", &TTimer::SetInterval)
      .Add(u"OnTimer", &TTimer::SetOnTimer)
      .Register();
  return true;
}();

}  // namespace
