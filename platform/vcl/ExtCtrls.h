// Timers: components that raise OnTimer every Interval milliseconds of the application's
// simulated clock while they are enabled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vcl/Classes.h"

class TTimer : public TComponent {
  DECLARE_CLASS(TTimer)
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  // Each change starts the count of the interval again, as the platform's timers do.
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent Value);

  // Whether the timer is on the clock: enabled, with an interval and an OnTimer handler.
  bool Running() const;

 protected:
  virtual void Timer();

 private:
  // One tick: an error raised by the handler goes to Application.HandleException.
  void Fire();
  void UpdateTimer();

  uint32_t interval_ = 1000;
  bool enabled_ = true;
  TNotifyEvent onTimer_;
};
