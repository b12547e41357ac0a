#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platformhost/LiveObjects.h"
#include "platformhost/ProcessBindings.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

namespace {

// Records each tick as "NAME@MS", the time counted from the test's start.
class TTickLog : public TObject {
 public:
  explicit TTickLog(uint64_t start) : start_(start) {}
  void Tick(TObject* Sender) {
    const auto* timer = static_cast<TTimer*>(Sender);
    // The cast is unchecked, so this handler may be given to timers only. Now() is read during the
    // tick and therefore shows the due time, not the end of the AdvanceTime step.
    ticks.push_back(StringToUtf8(timer->Name()) + "@" + std::to_string(Application->Clock().Now() - start_));
  }
  std::vector<std::string> ticks;

 private:
  uint64_t start_;
};

class TimerTest : public ::testing::Test {
 protected:
  TTimer* NewTimer(const String& name, uint32_t interval) {
    auto* timer = new TTimer(&owner);
    timer->SetName(name);
    timer->SetInterval(interval);
    timer->SetOnTimer(TNotifyEvent(&log, &TTickLog::Tick));
    return timer;
  }

  // Owns the timers made by NewTimer and frees them in its destructor. It is declared before log
  // and so destroyed after it, which means no time may be advanced during teardown.
  TComponent owner{nullptr};
  TTickLog log{Application->Clock().Now()};
};

TEST_F(TimerTest, TimersFireInTimeOrderEachAtItsDueTime) {
  NewTimer(u"slow", 1000);
  NewTimer(u"fast", 400);
  Application->AdvanceTime(999);
  // Completes the first second: 999 ms leaves slow one millisecond short, so its tick shows that a
  // wait carries over between calls.
  Application->AdvanceTime(1);
  Application->AdvanceTime(1200);
  // At 2000 both are due. slow comes first: it was started first, and its current wait also began
  // earlier, at 1000 against 1600.
  EXPECT_EQ(log.ticks, (std::vector<std::string>{"fast@400", "fast@800", "slow@1000", "fast@1200",
                                                 "fast@1600", "slow@2000", "fast@2000"}));
}

TEST_F(TimerTest, TimersDueTogetherFireInTheOrderTheyWereStarted) {
  NewTimer(u"b", 500);
  NewTimer(u"a", 500);
  Application->AdvanceTime(1000);
  EXPECT_EQ(log.ticks, (std::vector<std::string>{"b@500", "a@500", "b@1000", "a@1000"}));
}

TEST_F(TimerTest, OnlyAnEnabledTimerWithIntervalAndHandlerRuns) {
  auto* timer = new TTimer(&owner);
  EXPECT_EQ(timer->Interval(), 1000u);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_FALSE(timer->Running());  // no handler yet
  TTimer* ticking = NewTimer(u"t", 300);
  EXPECT_TRUE(ticking->Running());
  ticking->SetInterval(0);
  EXPECT_FALSE(ticking->Running());
  ticking->SetInterval(300);
  ticking->SetEnabled(false);
  Application->AdvanceTime(1000);
  EXPECT_TRUE(log.ticks.empty());
  // Enabling starts the count afresh.
  ticking->SetEnabled(true);
  Application->AdvanceTime(300);
  ticking->SetInterval(500);  // so does a new interval
  // The new interval counts from 1300, so the tick falls at 1800; the clock stops at 1900, before
  // the next one at 2300.
  Application->AdvanceTime(600);
  EXPECT_EQ(log.ticks, (std::vector<std::string>{"t@1300", "t@1800"}));
}

// Stops or frees its timer from inside the tick.
class TSelfStopper : public TObject {
 public:
  void Disable(TObject* Sender) {
    ++ticks;
    static_cast<TTimer*>(Sender)->SetEnabled(false);
  }
  void Free(TObject* Sender) {
    ++ticks;
    delete static_cast<TTimer*>(Sender);
  }
  int ticks = 0;
};

TEST(Timer, DisablingOrFreeingATimerInItsOwnTickIsSafe) {
  TSelfStopper stopper;
  TTimer disabled(nullptr);
  disabled.SetOnTimer(TNotifyEvent(&stopper, &TSelfStopper::Disable));
  // Taken while disabled already exists, so only freed changes the count.
  const size_t live = LiveTimerCount();
  auto* freed = new TTimer(nullptr);
  freed->SetOnTimer(TNotifyEvent(&stopper, &TSelfStopper::Free));
  EXPECT_EQ(LiveTimerCount(), live + 1);
  // At the default interval of 1000 each timer would tick five times; two ticks in total mean that
  // each stopped after its first.
  Application->AdvanceTime(5000);
  EXPECT_EQ(stopper.ticks, 2);
  EXPECT_EQ(LiveTimerCount(), live);
  EXPECT_FALSE(disabled.Enabled());
}

class TFailingTick : public TObject {
 public:
  void Fail(TObject*) {
    ++ticks;
    // The number is raised before the throw, so the messages tell the first failure from the
    // second.
    throw EInvalidOperation(u"tick " + Utf8ToString(std::to_string(ticks)) + u" failed");
  }
  void Record(TObject* Sender, const Exception& E) {
    senders.push_back(Sender);
    errors.push_back(E.Message());
  }
  int ticks = 0;
  std::vector<TObject*> senders;
  std::vector<String> errors;
};

TEST(Timer, AnErrorInATickGoesToHandleExceptionAndTimeGoesOn) {
  TFailingTick failing;
  TProcessBindings bindings;
  bindings.BindExceptionHandler(TExceptionEvent(&failing, &TFailingTick::Record));
  TTimer timer(nullptr);
  timer.SetOnTimer(TNotifyEvent(&failing, &TFailingTick::Fail));
  const uint64_t start = Application->Clock().Now();
  // Ticks fall at 1000 and 2000, and the remaining 500 ms must still pass although both ticks
  // threw.
  Application->AdvanceTime(2500);
  EXPECT_EQ(Application->Clock().Now(), start + 2500);
  EXPECT_EQ(failing.errors, (std::vector<String>{u"tick 1 failed", u"tick 2 failed"}));
  EXPECT_EQ(failing.senders, (std::vector<TObject*>{&timer, &timer}));
}

}  // namespace
