#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/net/http_client.h"
#include "engine/ui/event_system.h"

namespace engine {

Engine& Engine::Instance() {
  static Engine engine;
  return engine;
}

template <class F>
void Engine::ForEachComponent(F&& f) {
  std::vector<Component*> components;
  for (Scene* scene : SceneManager::LoadedScenes()) {
    std::vector<GameObject*> objects;
    for (const auto& r : scene->Roots()) {
      if (r->ActiveSelf()) r->CollectSubtree(objects);
    }
    for (auto* o : objects) {
      if (!o->ActiveInHierarchy()) continue;
      for (const auto& c : o->Components()) components.push_back(c.get());
    }
  }
  // A component destroyed or disabled by an earlier one in this pass is
  // skipped; objects are only deleted at the end of the frame, so the
  // pointers stay valid.
  for (auto* c : components) {
    if (c->onEnableCalled_ && !c->destroyed_ && !c->gameObject_->destroyed) f(*c);
  }
}

// One pass over the components with work in the phase, as they stood when
// it began. One that left the list meanwhile (disabled, destroyed, asleep)
// is skipped; objects are only deleted at the end of the frame, so the
// pointers stay valid.
template <class F>
void Engine::ForEachListed(FrameLists::Phase phase, F&& f) {
  auto& lists = FrameLists::Instance();
  for (Component* c : lists.Snapshot(phase)) {
    if (lists.Contains(*c, phase) && !c->gameObject_->destroyed) f(*c);
  }
}

template <void (Component::*step)()>
void Engine::Step(FrameLists::Phase phase) {
  const unsigned bit = 1u << phase;
  ForEachListed(phase, [phase, bit](Component& c) {
    if (!c.started_ || !c.onEnableCalled_ || c.destroyed_) return;
    RunGuarded(c, [&c] { (c.*step)(); });
    if (c.idleSteps_ & bit) FrameLists::Instance().NoteIdle(c, phase);
  });
}

void Engine::Frame() {
  auto& scheduler = Scheduler::Instance();
  Time::BeginFrame();

  ForEachListed(FrameLists::Start, [](Component& c) { c.DoStart(); });

  // A component enabled after this frame's Start pass waits for the next
  // frame's: its Start comes before its first step of any kind.
  fixedAccumulator += Time::deltaTime();
  while (fixedAccumulator + 1e-9 >= Time::FixedDeltaTime) {
    fixedAccumulator -= Time::FixedDeltaTime;
    Step<&Component::FixedUpdate>(FrameLists::FixedUpdate);
  }

  auto& http = HttpClient::Instance();
  http.Poll(http.InFlight() > 0 ? networkWaitMs : 0);
  scheduler.DrainReady();

  EventSystem::Instance().Process();
  scheduler.DrainReady();

  Step<&Component::Update>(FrameLists::Update);
  scheduler.ResumeFrameWaiters();
  Step<&Component::LateUpdate>(FrameLists::LateUpdate);
  ForEachListed(FrameLists::Reap, [](Component& c) { c.ReapRoutines(); });

  if (onRender) onRender();
  scheduler.ResumeEndOfFrame();

  DestroyPending();
  SceneManager::ProcessPendingLoad();
  DestroyPending();
  scheduler.DrainReady();
  Input::EndFrame();
}

bool Engine::HasFrameWork(bool stillScreen) const {
  auto& lists = FrameLists::Instance();
  if (lists.Size(FrameLists::Start) > 0) return true;
  for (FrameLists::Phase phase : {FrameLists::FixedUpdate, FrameLists::Update, FrameLists::LateUpdate}) {
    if (lists.Size(phase) == 0) continue;
    if (!stillScreen) return true;
    for (const Component* c : lists.Snapshot(phase)) {
      if (c && !c->AtRest()) return true;
    }
  }
  return Scheduler::Instance().HasFrameWaiters() || HttpClient::Instance().InFlight() > 0 || !destroyQueue.empty() ||
         SceneManager::LoadPending();
}

double Engine::NextTimedWake() const { return Scheduler::Instance().NextTimedWake(); }

void Engine::SendApplicationPause(bool paused) {
  ForEachComponent([paused](Component& c) { RunGuarded(c, [&c, paused] { c.OnApplicationPause(paused); }); });
  Scheduler::Instance().DrainReady();
}

void Engine::SendApplicationFocus(bool focused) {
  ForEachComponent([focused](Component& c) { RunGuarded(c, [&c, focused] { c.OnApplicationFocus(focused); }); });
  Scheduler::Instance().DrainReady();
}

void Engine::Quit(int code) {
  quit = true;
  exitCode = code;
}

void Engine::QueueDestroy(GameObject* object) { destroyQueue.push_back(object); }

void Engine::DestroyPending() {
  using Mark = GameObject::TearDownMark;
  while (!destroyQueue.empty()) {
    auto queue = std::move(destroyQueue);
    destroyQueue.clear();
    // Drop entries inside another queued tree: they go with it. Marks on the
    // objects, not sets, as a cleared field queues its thousands of points at once.
    for (auto* o : queue) o->tearDownMark = Mark::Queued;
    std::vector<GameObject*> roots;
    for (auto* o : queue) {
      if (o->tearDownMark == Mark::Taken) continue;
      bool nested = false;
      for (GameObject* p = o->Parent(); p && !nested; p = p->Parent()) nested = p->tearDownMark != Mark::None;
      if (nested) continue;
      o->tearDownMark = Mark::Taken;
      roots.push_back(o);
    }
    for (auto* o : queue) o->tearDownMark = Mark::None;
    TearDown(roots);
  }
}

void Engine::TearDown(const std::vector<GameObject*>& roots) {
  std::vector<GameObject*> objects;
  for (auto* root : roots) {
    root->MarkDestroyed();
    objects.clear();
    root->CollectSubtree(objects);
    for (auto* o : objects) {
      o->tornDown = true;
      for (const auto& c : o->Components()) c->DoDestroy();
    }
  }
  // An OnDisable or OnDestroy above may have queued an object of these trees
  // that was not torn down yet; it is deleted with them, so forget it.
  std::erase_if(destroyQueue, [](GameObject* o) { return o->tornDown; });
  // Each parent (or scene) lets go of its torn-down children in one pass:
  // one at a time, clearing a field of thousands would cost the square of its size.
  std::vector<GameObject*> parents;
  std::vector<Scene*> scenes;
  for (auto* root : roots) {
    if (GameObject* parent = root->Parent()) {
      if (!parent->detachPending) parents.push_back(parent);
      parent->detachPending = true;
    } else if (Scene* scene = root->GetScene()) {
      if (!scene->detachPending_) scenes.push_back(scene);
      scene->detachPending_ = true;
    }
  }
  std::vector<std::unique_ptr<GameObject>> owned;
  for (auto* parent : parents) {
    parent->detachPending = false;
    GameObject::TakeTornDown(parent->children, owned);
    parent->childOrderValid = false;
  }
  for (auto* scene : scenes) {
    scene->detachPending_ = false;
    GameObject::TakeTornDown(scene->roots_, owned);
    scene->rootOrderValid_ = false;
  }
  if (!owned.empty()) FrameLists::Instance().OrderChanged();
  for (auto& o : owned) o->parent = nullptr;
  // An object inside another doomed tree is deleted with that tree.
}

void Engine::Reset() {
  SceneManager::UnloadAll();
  destroyQueue.clear();
  Scheduler::Instance().Clear();
  EventSystem::Instance().Reset();
  Time::Reset();
  // A wall clock set against the old frame time would run backwards now.
  WallClock::ClearOverride();
  fixedAccumulator = 0;
  quit = false;
  exitCode = 0;
}

}  // namespace engine
