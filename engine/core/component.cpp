/*
 * Moves a component through its lifecycle by comparing flags with the state of its object. Refresh
 * handles waking, enabling and disabling, while the engine calls DoStart, ReapRoutines and
 * DoDestroy at their points in the frame. Changes that affect which steps it needs end in
 * FrameLists::Sync, so the lists follow the flags. Routines live in slots owned here, and stopping
 * one hands its slot to the scheduler for deferred destruction.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scheduler.h"

namespace engine {
namespace {
// Starts at 1 because a RoutineRef with id 0 means no routine.
std::uint64_t nextRoutineId = 1;
}

// Calls neither OnDisable nor OnDestroy, as the derived part is already gone here; DoDestroy has
// to run before deletion for those.
Component::~Component() {
  FrameLists::Instance().RemoveAll(*this);
  subscriptions_.clear();
  routines_.clear();
}

// Reached only when a type does not override the step. The bit set here is read right after the
// call, by DoStart for Start and by Engine::Step for the others.
void Component::Start() { idleSteps_ |= 1u << FrameLists::Start; }
void Component::FixedUpdate() { idleSteps_ |= 1u << FrameLists::FixedUpdate; }
void Component::Update() { idleSteps_ |= 1u << FrameLists::Update; }
void Component::LateUpdate() { idleSteps_ |= 1u << FrameLists::LateUpdate; }

void Component::Sleep() {
  if (asleep_) return;
  asleep_ = true;
  FrameLists::Instance().Sync(*this);
}

void Component::Wake() {
  if (!asleep_) return;
  asleep_ = false;
  FrameLists::Instance().Sync(*this);
}

std::string Component::TypeName() const {
  int status = 0;
  const char* mangled = typeid(*this).name();
  // The result is allocated with malloc, hence the free below; on failure the mangled name is
  // used. "engine::AudioSource" comes out as "AudioSource".
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Refresh();
}

// Safe to call repeatedly: each flag is set before its callback, so a callback that leads back
// here, say through SetEnabled, does not run the same one twice.
void Component::Refresh() {
  GameObject* go = gameObject_;
  auto objectActive = [go] { return go && go->live && !go->destroyed && go->ActiveInHierarchy(); };
  // Awake follows the object alone: a disabled component is awoken too.
  if (!awoken_ && !destroyed_ && objectActive()) {
    awoken_ = true;
    RunGuarded(*this, [this] { Awake(); });
  }
  // Looked at again: Awake may have disabled, deactivated or destroyed what it runs on.
  const bool active = objectActive();
  const bool should = !destroyed_ && enabled_ && active;
  if (should && !onEnableCalled_) {
    onEnableCalled_ = true;
    RunGuarded(*this, [this] { OnEnable(); });
  } else if (!should && onEnableCalled_) {
    onEnableCalled_ = false;
    RunGuarded(*this, [this] { OnDisable(); });
  }
  // Tests the object alone, so disabling just the component leaves its routines running.
  if (!active) StopAllRoutines();
  // Starting it would call nothing and step nothing: skip the Start list.
  if (onEnableCalled_ && !started_ && NothingToRun()) started_ = true;
  FrameLists::Instance().Sync(*this);
}

bool Component::NothingToRun() const {
  constexpr std::uint8_t all = (1u << FrameLists::Start) | (1u << FrameLists::FixedUpdate) |
                               (1u << FrameLists::Update) | (1u << FrameLists::LateUpdate);
  return typeIdleSteps_ && (*typeIdleSteps_ & all) == all;
}

void Component::DoStart() {
  if (started_ || !onEnableCalled_) return;
  // Set before Start runs, so a Start that throws is not tried again.
  started_ = true;
  FrameLists::Instance().Sync(*this);
  RunGuarded(*this, [this] { Start(); });
  if (typeIdleSteps_ && (idleSteps_ & (1u << FrameLists::Start))) *typeIdleSteps_ |= 1u << FrameLists::Start;
}

void Component::DoDestroy() {
  if (destroyed_) return;
  if (onEnableCalled_) {
    onEnableCalled_ = false;
    RunGuarded(*this, [this] { OnDisable(); });
  }
  // Set between the two callbacks: from OnDestroy on, StartRoutine refuses new routines and
  // Refresh can no longer enable the component.
  destroyed_ = true;
  if (awoken_) RunGuarded(*this, [this] { OnDestroy(); });
  StopAllRoutines();
  subscriptions_.clear();
  FrameLists::Instance().RemoveAll(*this);
}

RoutineRef Component::StartRoutine(Routine routine) {
  if (!routine.Valid()) return {};
  if (destroyed_ || !gameObject_ || !gameObject_->live || !gameObject_->ActiveInHierarchy()) {
    Log::Error("Routine couldn't be started because the object '" + (gameObject_ ? gameObject_->Name() : "") +
               "' is inactive");
    return {};
  }
  const std::uint64_t id = nextRoutineId++;
  // Held by pointer so that the slot keeps its address if the routine starts others and routines_
  // grows.
  auto slot = std::make_unique<RoutineSlot>(RoutineSlot{id, std::move(routine)});
  RoutineSlot* raw = slot.get();
  // Stored before it starts, so code run by the routine can already find it by id.
  routines_.push_back(std::move(slot));
  FrameLists::Instance().Sync(*this);
  // The routine may stop itself before its first suspension; its slot is gone then.
  raw->routine.Start();
  return RoutineRef{id};
}

void Component::StopRoutine(RoutineRef ref) {
  auto it = std::find_if(routines_.begin(), routines_.end(), [&](const auto& s) { return s->id == ref.id; });
  // An unknown id, such as that of a routine finished and reaped, is ignored.
  if (it == routines_.end()) return;
  // Shared so that the lambda below can be copied, which capturing a unique_ptr would forbid.
  std::shared_ptr<RoutineSlot> doomed(std::move(*it));
  routines_.erase(it);
  if (routines_.empty()) FrameLists::Instance().Sync(*this);
  // A routine may stop itself; its frame goes once the running code has suspended.
  Scheduler::Instance().Defer([doomed] { doomed->routine.Reset(); });
}

void Component::StopAllRoutines() {
  if (routines_.empty()) return;
  auto doomed = std::make_shared<std::vector<std::unique_ptr<RoutineSlot>>>(std::move(routines_));
  routines_.clear();
  FrameLists::Instance().Sync(*this);
  Scheduler::Instance().Defer([doomed] { doomed->clear(); });
}

// Finished routines still waiting for ReapRoutines are not counted.
std::size_t Component::RunningRoutines() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->routine.IsDone(); }));
}

void Component::ReapRoutines() {
  // Nothing is freed while the scheduler is running; finished slots stay until a later pass.
  if (Scheduler::Instance().Running()) return;
  std::erase_if(routines_, [](const auto& s) { return s->routine.IsDone(); });
  if (routines_.empty()) FrameLists::Instance().Sync(*this);
}

void LogEscapedError(const Component& component, std::string_view what) {
  const GameObject* object = component.gameObject();
  Log::Error(component.TypeName() + " on '" + (object ? object->Path() : std::string()) + "': " + std::string(what));
}

}  // namespace engine
