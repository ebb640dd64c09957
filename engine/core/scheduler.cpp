/*
 * Parks waiters in one list per kind of wait and resumes them when the frame loop calls the
 * matching phase. Each phase moves its due waiters out of the shared lists before resuming them,
 * because a resumed coroutine can park again at once. Work that must not run inside a coroutine
 * goes through Defer and runs when the nesting depth returns to zero.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/clock.h"

namespace engine {

void PostReady(const WaiterPtr& waiter) { Scheduler::Instance().Ready(waiter); }

Scheduler& Scheduler::Instance() {
  static Scheduler scheduler;
  return scheduler;
}

void Scheduler::Ready(const WaiterPtr& waiter) { ready_.push_back(waiter); }

void Scheduler::NextFrame(const WaiterPtr& waiter) { nextFrame_.push_back({Time::frameCount(), waiter}); }

void Scheduler::EndOfFrame(const WaiterPtr& waiter) { endOfFrame_.push_back(waiter); }

void Scheduler::AtTime(double time, const WaiterPtr& waiter) { timed_.push_back({time, waiter}); }

void Scheduler::WhenTrue(std::function<bool()> condition, const WaiterPtr& waiter) {
  conditions_.push_back({std::move(condition), waiter});
}

void Scheduler::ResumeWaiter(const WaiterPtr& waiter) {
  // A waiter cancelled after it was collected is skipped here. Clearing the handle before resuming
  // means a waiter queued twice resumes its coroutine once.
  if (waiter->cancelled || !waiter->handle) return;
  auto handle = std::exchange(waiter->handle, nullptr);
  Resume(handle);
}

void Scheduler::Resume(std::coroutine_handle<> handle) {
  ++depth_;
  handle.resume();
  --depth_;
  // Only the outermost resume flushes; a nested one returns into a coroutine that is still
  // running.
  if (depth_ == 0) FlushDeferred();
}

void Scheduler::Defer(std::function<void()> action) {
  if (depth_ == 0) {
    action();
    return;
  }
  deferred_.push_back(std::move(action));
}

void Scheduler::FlushDeferred() {
  while (!deferred_.empty()) {
    // An action can resume a coroutine, which flushes again on its way out; moving the batch out
    // first keeps its actions from running twice.
    auto actions = std::move(deferred_);
    deferred_.clear();
    for (auto& a : actions) a();
  }
}

void Scheduler::ResumeFrameWaiters() {
  const long frame = Time::frameCount();
  const double now = Time::time();
  std::vector<WaiterPtr> due;
  std::erase_if(nextFrame_, [&](const Framed& f) {
    if (f.waiter->cancelled) return true;
    // A wait parked in frame 10 stays for the rest of frame 10 and comes due in frame 11.
    if (f.frame >= frame) return false;
    due.push_back(f.waiter);
    return true;
  });
  std::erase_if(timed_, [&](const Timed& t) {
    if (t.waiter->cancelled) return true;
    // Frame time is a sum of frame steps: allow for its rounding, as the fixed step does.
    if (t.time > now + 1e-9) return false;
    due.push_back(t.waiter);
    return true;
  });
  // Conditions are checked once per frame; a condition can start or stop
  // routines, so evaluate a snapshot.
  auto conditions = std::move(conditions_);
  // Emptied before the checks, so that conditions added by a check land here and are first tested
  // on the next call.
  conditions_.clear();
  for (auto& c : conditions) {
    if (c.waiter->cancelled) continue;
    if (c.condition()) {
      due.push_back(c.waiter);
    } else {
      conditions_.push_back(std::move(c));
    }
  }
  // Order of resuming: one-frame waits, then timers, then conditions.
  for (auto& w : due) ResumeWaiter(w);
  DrainReady();
}

void Scheduler::ResumeEndOfFrame() {
  auto due = std::move(endOfFrame_);
  // A coroutine that waits for the frame end again joins the emptied list and resumes at the next
  // call.
  endOfFrame_.clear();
  for (auto& w : due) ResumeWaiter(w);
  DrainReady();
}

void Scheduler::DrainReady() {
  // Resuming can make more coroutines ready; keep going until none is.
  while (!ready_.empty()) {
    auto batch = std::move(ready_);
    ready_.clear();
    for (auto& w : batch) ResumeWaiter(w);
  }
}

// Timed waits are left out, as NextTimedWake reports them. A cancelled waiter still counts until
// its list is next processed.
bool Scheduler::HasFrameWaiters() const {
  return !ready_.empty() || !nextFrame_.empty() || !endOfFrame_.empty() || !conditions_.empty() || !deferred_.empty();
}

double Scheduler::NextTimedWake() const {
  double earliest = std::numeric_limits<double>::infinity();
  for (const auto& t : timed_) {
    if (!t.waiter->cancelled) earliest = std::min(earliest, t.time);
  }
  return earliest;
}

void Scheduler::Clear() {
  ready_.clear();
  nextFrame_.clear();
  endOfFrame_.clear();
  timed_.clear();
  conditions_.clear();
  deferred_.clear();
}

}  // namespace engine
