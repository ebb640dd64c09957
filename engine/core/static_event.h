#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A subscription token: the callback stays connected while the token lives.
// Components keep theirs until they are destroyed, so a destroyed object is
// never called back.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> release) : release_(std::move(release)) {}
  Subscription(Subscription&& o) noexcept : release_(std::exchange(o.release_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Release();
      release_ = std::exchange(o.release_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Release(); }

  void Release() {
    if (release_) std::exchange(release_, nullptr)();
  }
  bool Active() const { return static_cast<bool>(release_); }

 private:
  std::function<void()> release_;
};

// A list of callbacks held by a publisher, usually as a static member.
// Invoke() raises the event only when it is not empty, so publishers call it
// without checking for listeners.
template <class... Args>
class Event {
 public:
  Subscription Subscribe(std::function<void(Args...)> callback) {
    auto slot = std::make_shared<Slot>(Slot{std::move(callback), true});
    slots_->push_back(slot);
    std::weak_ptr<Slots> weakSlots = slots_;
    return Subscription([weakSlots, slot] {
      slot->connected = false;
      if (auto slots = weakSlots.lock()) std::erase(*slots, slot);
    });
  }

  bool Empty() const { return slots_->empty(); }
  std::size_t Count() const { return slots_->size(); }

  // Callbacks connected when the event is raised are called in subscription
  // order; one disconnected during the call is skipped.
  void Invoke(Args... args) const {
    if (slots_->empty()) return;
    auto snapshot = *slots_;
    for (const auto& slot : snapshot) {
      if (slot->connected) slot->callback(args...);
    }
  }

 private:
  struct Slot {
    std::function<void(Args...)> callback;
    bool connected;
  };
  using Slots = std::vector<std::shared_ptr<Slot>>;
  std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace engine
