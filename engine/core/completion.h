#pragma once

#include <coroutine>
#include <memory>
#include <vector>

namespace engine {

// A coroutine parked on some event. The awaiter that parked it marks it
// cancelled when the coroutine frame is destroyed, so a stopped routine is
// never resumed.
struct Waiter {
  std::coroutine_handle<> handle;
  bool cancelled = false;
};
using WaiterPtr = std::shared_ptr<Waiter>;

// Resumes parked coroutines on the main thread at the next drain of the
// frame loop; never inline, so completion callbacks cannot re-enter.
void PostReady(const WaiterPtr& waiter);

// A one-shot "done" flag that coroutines can await.
class Completion {
 public:
  Completion() = default;
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;

  bool IsDone() const { return done_; }

  void Complete() {
    if (done_) return;
    done_ = true;
    for (auto& w : waiters_) PostReady(w);
    waiters_.clear();
  }

  void Park(const WaiterPtr& waiter) {
    if (done_) {
      PostReady(waiter);
      return;
    }
    waiters_.push_back(waiter);
  }

  class Awaiter {
   public:
    explicit Awaiter(Completion& c) : completion_(c) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() {
      if (waiter_) waiter_->cancelled = true;
    }
    bool await_ready() const { return completion_.IsDone(); }
    void await_suspend(std::coroutine_handle<> h) {
      waiter_ = std::make_shared<Waiter>(Waiter{h});
      completion_.Park(waiter_);
    }
    void await_resume() const {}

   private:
    Completion& completion_;
    WaiterPtr waiter_;
  };

  Awaiter operator co_await() { return Awaiter(*this); }

 private:
  bool done_ = false;
  std::vector<WaiterPtr> waiters_;
};

}  // namespace engine
