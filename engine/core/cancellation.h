#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/error.h"
#include "engine/core/static_event.h"

namespace engine {

// A token that asynchronous code watches; its source cancels it.
class CancellationToken {
 public:
  CancellationToken() = default;
  bool IsCancellationRequested() const { return state_ && state_->cancelled; }
  bool CanBeCancelled() const { return static_cast<bool>(state_); }
  // The callback runs when the token is cancelled (at once if it already is).
  // The registration ends with the returned token.
  Subscription Register(std::function<void()> callback) const {
    if (!state_) return {};
    if (state_->cancelled) {
      callback();
      return {};
    }
    return state_->onCancel.Subscribe([callback = std::move(callback)] { callback(); });
  }
  friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.state_ == b.state_; }

 private:
  friend class CancellationTokenSource;
  struct State {
    bool cancelled = false;
    Event<> onCancel;
  };
  explicit CancellationToken(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::shared_ptr<State> state_;
};

class CancellationTokenSource {
 public:
  CancellationTokenSource() : state_(std::make_shared<CancellationToken::State>()) {}
  CancellationToken Token() const { return CancellationToken(state_); }
  void Cancel() {
    if (state_->cancelled) return;
    state_->cancelled = true;
    state_->onCancel.Invoke();
  }
  bool IsCancellationRequested() const { return state_->cancelled; }

 private:
  std::shared_ptr<CancellationToken::State> state_;
};

// The error that ends a wait cancelled through its token; it carries the token.
class OperationCanceledError : public Error {
 public:
  explicit OperationCanceledError(CancellationToken token)
      : Error("The operation was canceled."), token_(std::move(token)) {}
  const CancellationToken& Token() const { return token_; }

 private:
  CancellationToken token_;
};

}  // namespace engine
