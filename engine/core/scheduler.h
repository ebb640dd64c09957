#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/completion.h"

namespace engine {

// Parks and resumes coroutines at fixed points of the frame loop. Everything
// runs on the main thread; a coroutine is only ever resumed from here.
class Scheduler {
 public:
  static Scheduler& Instance();

  void Ready(const WaiterPtr& waiter);
  void NextFrame(const WaiterPtr& waiter);
  void EndOfFrame(const WaiterPtr& waiter);
  void AtTime(double time, const WaiterPtr& waiter);
  void WhenTrue(std::function<bool()> condition, const WaiterPtr& waiter);

  // Frame phases, called by the frame loop in this order each frame.
  void ResumeFrameWaiters();  // one-frame waits, due timers, true conditions
  void ResumeEndOfFrame();
  void DrainReady();

  // Resumes a coroutine, counting nesting so that a routine stopped while
  // code is running inside a coroutine is destroyed only once that code has
  // suspended (see Defer).
  void Resume(std::coroutine_handle<> handle);
  bool Running() const { return depth_ > 0; }
  // Runs the action now when no coroutine is running, else right after the
  // outermost running one suspends.
  void Defer(std::function<void()> action);

  // Waiters the next frame may resume whatever the time: ready ones, a
  // frame's or the frame end's waits, conditions.
  bool HasFrameWaiters() const;
  // The frame time at which the earliest timed wait ends; infinity without one.
  double NextTimedWake() const;
  void Clear();

 private:
  struct Timed {
    double time;
    WaiterPtr waiter;
  };
  struct Conditional {
    std::function<bool()> condition;
    WaiterPtr waiter;
  };
  struct Framed {
    long frame;
    WaiterPtr waiter;
  };

  void ResumeWaiter(const WaiterPtr& waiter);
  void FlushDeferred();

  std::vector<WaiterPtr> ready_;
  std::vector<Framed> nextFrame_;
  std::vector<WaiterPtr> endOfFrame_;
  std::vector<Timed> timed_;
  std::vector<Conditional> conditions_;
  std::vector<std::function<void()>> deferred_;
  int depth_ = 0;
};

}  // namespace engine
