#pragma once

#include <coroutine>
#include <functional>
#include <memory>

#include "engine/core/clock.h"
#include "engine/core/completion.h"
#include "engine/core/scheduler.h"

namespace engine {

// Base of the awaitables below: parks the coroutine in the scheduler and
// cancels the parking if the coroutine frame is destroyed first.
class ParkingAwaiter {
 public:
  ParkingAwaiter() = default;
  ParkingAwaiter(const ParkingAwaiter&) = delete;
  ParkingAwaiter& operator=(const ParkingAwaiter&) = delete;
  ParkingAwaiter(ParkingAwaiter&& o) noexcept : waiter_(std::move(o.waiter_)) {}
  ~ParkingAwaiter() {
    if (waiter_) waiter_->cancelled = true;
  }
  void await_resume() const {}

 protected:
  WaiterPtr Park(std::coroutine_handle<> h) {
    waiter_ = std::make_shared<Waiter>(Waiter{h});
    return waiter_;
  }

 private:
  WaiterPtr waiter_;
};

// co_await NextFrame(): resume in the next frame, after Update.
struct NextFrame : ParkingAwaiter {
  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<> h) { Scheduler::Instance().NextFrame(Park(h)); }
};

// co_await EndOfFrame(): resume at the end of this frame, after LateUpdate.
struct EndOfFrame : ParkingAwaiter {
  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<> h) { Scheduler::Instance().EndOfFrame(Park(h)); }
};

// co_await WaitSeconds(s): frame time, so virtual in headless runs.
struct WaitSeconds : ParkingAwaiter {
  explicit WaitSeconds(double seconds) : seconds(seconds) {}
  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<> h) { Scheduler::Instance().AtTime(Time::time() + seconds, Park(h)); }
  double seconds;
};

// co_await WaitUntil(cond): checked once per frame.
struct WaitUntil : ParkingAwaiter {
  explicit WaitUntil(std::function<bool()> condition) : condition(std::move(condition)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(std::coroutine_handle<> h) { Scheduler::Instance().WhenTrue(condition, Park(h)); }
  std::function<bool()> condition;
};

// co_await Await(completion): resumes once the completion is done.
struct AwaitCompletion : ParkingAwaiter {
  explicit AwaitCompletion(Completion& completion) : completion(completion) {}
  bool await_ready() const { return completion.IsDone(); }
  void await_suspend(std::coroutine_handle<> h) { completion.Park(Park(h)); }
  Completion& completion;
};

}  // namespace engine
