// Time as the host lets it pass: timers fall due on this clock, never on the wall clock, so
// every run of a script sees the same ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Timers are known here only by their address; each one's tick is given with it, so the
// clock needs nothing of the timer's unit.
class TTimer;

class TSimulatedClock {
 public:
  // Milliseconds since the clock began.
  uint64_t Now() const { return now_; }

  // Lets Milliseconds pass, firing every running timer that falls due meanwhile, earliest
  // first, each at its due time; timers due at the same time fire in the order in which they
  // were started or last fired.
  void Advance(uint32_t Milliseconds);

  // Timer is due Interval milliseconds from now, and every Interval after, when Tick is
  // called; it must be stopped before it is freed.
  void Start(TTimer* Timer, uint32_t Interval, std::function<void()> Tick);
  void Stop(TTimer* Timer);
  bool IsRunning(const TTimer* Timer) const;

 private:
  struct TEntry {
    TTimer* Timer;
    std::function<void()> Tick;
    uint32_t Interval;
    uint64_t Due;
    uint64_t Sequence;
  };
  TEntry* NextDue(uint64_t Until);

  uint64_t now_ = 0;
  uint64_t nextSequence_ = 0;
  std::vector<TEntry> entries_;
};
