#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/awaitables.h"
#include "engine/core/completion.h"

namespace engine {

namespace detail {
void LogUnobservedTaskError(const std::exception_ptr& error);

template <class T>
struct TaskState {
  Completion done;
  std::exception_ptr error;
  bool observed = false;
  std::optional<T> value;
  ~TaskState() {
    if (error && !observed) LogUnobservedTaskError(error);
  }
};
template <>
struct TaskState<void> {
  Completion done;
  std::exception_ptr error;
  bool observed = false;
  ~TaskState() {
    if (error && !observed) LogUnobservedTaskError(error);
  }
};
}  // namespace detail

// An asynchronous operation with a result or an error, resuming its awaiters
// on the main thread. It starts at once when called and runs to its end even
// when nobody awaits it any more (its frame owns itself); an error nobody
// observes is logged.
template <class T = void>
class Task {
 public:
  using State = detail::TaskState<T>;

  struct PromiseBase {
    std::shared_ptr<State> state = std::make_shared<State>();
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      template <class P>
      void await_suspend(std::coroutine_handle<P> h) noexcept {
        auto state = h.promise().state;
        h.destroy();
        state->done.Complete();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->error = std::current_exception(); }
  };
  struct PromiseValue : PromiseBase {
    Task get_return_object() { return Task(this->state); }
    template <class U>
    void return_value(U&& v) {
      this->state->value.emplace(std::forward<U>(v));
    }
  };
  struct PromiseVoid : PromiseBase {
    Task get_return_object() { return Task(this->state); }
    void return_void() {}
  };
  using promise_type = std::conditional_t<std::is_void_v<T>, PromiseVoid, PromiseValue>;

  Task() = default;
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

  bool Valid() const { return static_cast<bool>(state_); }
  bool IsDone() const { return state_ && state_->done.IsDone(); }
  bool IsFaulted() const { return IsDone() && state_->error; }
  Completion& Done() { return state_->done; }
  // Reading the error observes it: it is then not logged as unobserved.
  std::exception_ptr Error() const {
    if (!state_) return nullptr;
    if (state_->error) state_->observed = true;
    return state_->error;
  }

  // The result of a finished task; rethrows its error.
  decltype(auto) Result() {
    state_->observed = true;
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (!std::is_void_v<T>) return *state_->value;
  }

  class Awaiter : public AwaitCompletion {
   public:
    explicit Awaiter(std::shared_ptr<State> state) : AwaitCompletion(state->done), state_(std::move(state)) {}
    // Every awaiter gets the result, so it is copied out; a move-only one
    // can only be taken once.
    auto await_resume() {
      state_->observed = true;
      if (state_->error) std::rethrow_exception(state_->error);
      if constexpr (std::is_copy_constructible_v<T>) {
        return T(*state_->value);
      } else if constexpr (!std::is_void_v<T>) {
        return std::move(*state_->value);
      }
    }

   private:
    std::shared_ptr<State> state_;
  };
  Awaiter operator co_await() const { return Awaiter(state_); }

 private:
  std::shared_ptr<State> state_;
};

// The producing side of a Task completed by a callback rather than a coroutine.
template <class T = void>
class TaskSource {
 public:
  TaskSource() : state_(std::make_shared<typename Task<T>::State>()) {}
  Task<T> GetTask() const { return Task<T>(state_); }
  bool IsDone() const { return state_->done.IsDone(); }

  template <class U = T>
  requires(!std::is_void_v<U>) void SetResult(U value) {
    if (IsDone()) return;
    state_->value.emplace(std::move(value));
    state_->done.Complete();
  }
  void SetResult() requires std::is_void_v<T> {
    if (IsDone()) return;
    state_->done.Complete();
  }
  void SetError(std::exception_ptr error) {
    if (IsDone()) return;
    state_->error = std::move(error);
    state_->done.Complete();
  }

 private:
  std::shared_ptr<typename Task<T>::State> state_;
};

}  // namespace engine
