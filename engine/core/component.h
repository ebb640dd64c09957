#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/frame_lists.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/static_event.h"

namespace engine {

// Handle of a routine started by a component.
struct RoutineRef {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Behaviour attached to a GameObject. The lifecycle, in the one order every
// component can rely on:
//   Awake        once, when the object is first active in a live scene (the
//                component enabled or not); for a
//                tree attached at once (a scene, a template copy), every Awake
//                of the tree runs before any OnEnable of it
//   OnEnable     each time the component becomes enabled and its object active
//   Start        once, at the beginning of the next frame after the first
//                OnEnable, before that frame's first Update ("when first enabled")
//   FixedUpdate  every fixed step of 0.02 s of frame time (zero or more per frame)
//   Update       every frame
//   LateUpdate   every frame after all Updates and the frame's routine steps
//   OnApplicationPause(bool), OnApplicationFocus(bool)  when the host reports them
//   OnDisable    each time it stops being enabled and active
//   OnDestroy    once, when its object is destroyed (end of frame), if it was awoken
// Deactivating the object or destroying it stops its routines; disabling the
// component alone does not. Subscriptions made through Subscribe end with it.
// An error escaping any of these (or an input handler) is logged with the
// component's name and the frame goes on, as if the callback had returned.
class Component {
 public:
  virtual ~Component();
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  // Built and torn down by the thousand: kept in SmallBlocks. The destructor is virtual, so a delete
  // passes the size of the component's own type.
  static void* operator new(std::size_t size) { return SmallBlocks::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { SmallBlocks::Release(block, size); }
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* block, std::align_val_t align) noexcept { ::operator delete(block, align); }

  GameObject* gameObject() const { return gameObject_; }
  virtual std::string TypeName() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, object active in a live tree, not destroyed.
  bool IsActiveAndEnabled() const { return onEnableCalled_; }
  // Out of the frame's steps (see Sleep).
  bool Asleep() const { return asleep_; }

  RoutineRef StartRoutine(Routine routine);
  void StopRoutine(RoutineRef ref);
  void StopAllRoutines();
  std::size_t RunningRoutines() const;

  template <class... Args, class F>
  void Subscribe(Event<Args...>& event, F&& callback) {
    subscriptions_.push_back(event.Subscribe(std::function<void(Args...)>(std::forward<F>(callback))));
  }
  void Keep(Subscription subscription) { subscriptions_.push_back(std::move(subscription)); }

  template <class T>
  T* GetComponent() const {
    return gameObject_->GetComponent<T>();
  }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  // The empty steps mark themselves: the frame loop stops calling a step its
  // type leaves empty, so an override must not call them. A type whose Start
  // and steps are all empty is counted as started once enabled and never
  // listed for the frame at all.
  virtual void Start();
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // A component with nothing to do for a while leaves the frame's steps
  // (FixedUpdate, Update, LateUpdate) until it is woken; its lifecycle and
  // routines go on as before.
  void Sleep();
  void Wake();

  // Its steps would change nothing until input comes or the screen changes
  // (it polls for the back key, or lays out again what moved): a window whose
  // last frame showed nothing, with only such components listed, waits for
  // input or a timed wait instead of running frames (Engine::HasFrameWork).
  virtual bool AtRest() const { return false; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scene;
  friend class FrameLists;

  struct RoutineSlot {
    std::uint64_t id;
    Routine routine;
  };

  void Refresh();
  // Its type has been seen to leave Start and every step empty.
  bool NothingToRun() const;
  void DoStart();
  void DoDestroy();
  void ReapRoutines();

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool onEnableCalled_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool asleep_ = false;
  // Steps found to be the empty default, for this component and for its whole type.
  std::uint8_t idleSteps_ = 0;
  std::uint8_t* typeIdleSteps_ = nullptr;
  std::uint32_t index_ = 0;  // among its object's components
  std::uint32_t frameSlots_[FrameLists::PhaseCount] = {FrameLists::NoSlot, FrameLists::NoSlot, FrameLists::NoSlot,
                                                       FrameLists::NoSlot, FrameLists::NoSlot};
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  std::vector<Subscription> subscriptions_;
};

// An error escaping a component's callback, logged with the component's name.
void LogEscapedError(const Component& component, std::string_view what);

// Runs a callback of the component on behalf of the frame loop: an error
// escaping it becomes an error log line naming the component, so one faulty
// component cannot take the application down with it.
template <class F>
void RunGuarded(const Component& component, F&& callback) {
  try {
    callback();
  } catch (const std::exception& e) {
    LogEscapedError(component, e.what());
  } catch (...) {
    LogEscapedError(component, "unknown error");
  }
}

}  // namespace engine
