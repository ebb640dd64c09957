#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include "engine/core/awaitables.h"
#include "engine/core/completion.h"
#include "engine/core/scheduler.h"

namespace engine {

class RoutineAwaiter;

// A resumable routine: a coroutine owned by a component (Component::StartRoutine)
// or by the routine that awaits it, and destroyed with its owner. It starts
// running when started or awaited and advances only when the frame loop
// resumes it. An error thrown inside ends it: a started routine logs it, an
// awaited one passes it to the awaiting routine.
class Routine {
 public:
  struct promise_type {
    Completion done;
    std::exception_ptr error;
    bool awaited = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h) noexcept { Finish(h.promise()); }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool IsDone() const { return !handle_ || handle_.promise().done.IsDone(); }
  std::exception_ptr Error() const { return handle_ ? handle_.promise().error : nullptr; }
  // Runs the routine up to its first suspension.
  void Start() {
    if (handle_ && !handle_.done()) Scheduler::Instance().Resume(handle_);
  }
  // Destroys the coroutine frame (and with it every routine it awaits).
  void Reset() {
    if (handle_) std::exchange(handle_, nullptr).destroy();
  }

  friend class RoutineAwaiter;
  RoutineAwaiter operator co_await() &&;

 private:
  explicit Routine(Handle h) : handle_(h) {}
  static void Finish(promise_type& p) noexcept;
  Handle handle_;
};

// Awaiting a routine from another routine: the awaiting one owns it and
// resumes when it ends, taking over its error.
class RoutineAwaiter {
 public:
  explicit RoutineAwaiter(Routine&& r) : routine_(std::move(r)) {}
  bool await_ready() const { return !routine_.Valid(); }
  bool await_suspend(std::coroutine_handle<> parent) {
    routine_.handle_.promise().awaited = true;
    routine_.Start();
    if (routine_.IsDone()) return false;
    completion_.emplace(routine_.handle_.promise().done);
    completion_->await_suspend(parent);
    return true;
  }
  void await_resume() {
    if (routine_.Valid() && routine_.Error()) std::rethrow_exception(routine_.Error());
  }

 private:
  Routine routine_;
  std::optional<AwaitCompletion> completion_;
};

inline RoutineAwaiter Routine::operator co_await() && { return RoutineAwaiter(std::move(*this)); }

}  // namespace engine
