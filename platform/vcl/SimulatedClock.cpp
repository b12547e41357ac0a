#include "platform/vcl/SimulatedClock.h"

#include <algorithm>

void TSimulatedClock::Advance(uint32_t Milliseconds) {
  const uint64_t until = now_ + Milliseconds;
  // The next timer is looked up afresh after each tick, since a tick may start, stop or
  // free any timer, itself included.
  while (TEntry* entry = NextDue(until)) {
    now_ = entry->Due;
    entry->Due += entry->Interval;
    entry->Sequence = nextSequence_++;
    // A copy: the tick may stop its own timer, which removes the entry.
    const std::function<void()> tick = entry->Tick;
    tick();
  }
  now_ = std::max(now_, until);
}

void TSimulatedClock::Start(TTimer* Timer, uint32_t Interval, std::function<void()> Tick) {
  Stop(Timer);
  if (Interval == 0) return;  // a timer of no interval never falls due
  entries_.push_back({Timer, std::move(Tick), Interval, now_ + Interval, nextSequence_++});
}

void TSimulatedClock::Stop(TTimer* Timer) {
  std::erase_if(entries_, [Timer](const TEntry& entry) { return entry.Timer == Timer; });
}

bool TSimulatedClock::IsRunning(const TTimer* Timer) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [Timer](const TEntry& entry) { return entry.Timer == Timer; });
}

TSimulatedClock::TEntry* TSimulatedClock::NextDue(uint64_t Until) {
  TEntry* next = nullptr;
  for (TEntry& entry : entries_)
    if (entry.Due <= Until &&
        (!next || entry.Due < next->Due || (entry.Due == next->Due && entry.Sequence < next->Sequence)))
      next = &entry;
  return next;
}
