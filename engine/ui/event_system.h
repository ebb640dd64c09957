#pragma once

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

// Routes the pointer and the typed text to screen elements, once per frame
// from the frame loop before Update. A press goes to the topmost raycast
// target under it (an enabled Image or Text with raycastTarget; later
// siblings and canvases of higher sortingOrder on top; nothing under an
// opacity group that does not block raycasts, nothing outside an enclosing
// RectMask) and bubbles up to the nearest object that handles it. A press
// becomes a drag after pixelDragThreshold pixels; a click is a press and a
// release on the same handler with no drag taking over between. A wheel
// event goes to the scroll handlers from the topmost target under the
// pointer outwards, until one takes it. The selected object (the focus)
// receives the frame's text edits.
class EventSystem {
 public:
  static EventSystem& Instance();

  int pixelDragThreshold = 10;

  void Process();
  // Raycast targets under the point (screen pixels), topmost first.
  static std::vector<GameObject*> RaycastAll(Vec2 screen);

  GameObject* currentSelectedGameObject();
  // Deselects the previous object and selects this one (or none).
  void SetSelectedGameObject(GameObject* object);

  // Forgets the press and the focus without notifying anyone (between tests).
  void Reset();

  // Calls f on every enabled component of the object that implements H;
  // true when there was one.
  template <class H, class F>
  static bool Execute(GameObject* target, F&& f) {
    if (!target) return false;
    std::vector<std::pair<Component*, H*>> handlers;
    for (const auto& c : target->Components()) {
      if (auto* h = dynamic_cast<H*>(c.get()); h && c->IsActiveAndEnabled()) handlers.emplace_back(c.get(), h);
    }
    // An earlier handler may have disabled a later one.
    for (auto [component, h] : handlers) {
      if (component->IsActiveAndEnabled()) RunGuarded(*component, [&f, h = h] { f(*h); });
    }
    return !handlers.empty();
  }
  // Execute on the object or its nearest ancestor that handles H; returns that object.
  template <class H, class F>
  static GameObject* ExecuteHierarchy(GameObject* start, F&& f) {
    GameObject* handler = GetEventHandler<H>(start);
    if (handler) Execute<H>(handler, f);
    return handler;
  }
  // The object, or its nearest ancestor, with an enabled component implementing H.
  template <class H>
  static GameObject* GetEventHandler(GameObject* start) {
    for (GameObject* o = start; o; o = o->Parent()) {
      for (const auto& c : o->Components()) {
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return o;
      }
    }
    return nullptr;
  }

 private:
  EventSystem();

  void Press(Vec2 position);
  void Move(Vec2 position);
  void Release(Vec2 position);
  void Scroll(const ScrollSample& sample);
  // Drops references to objects torn down since they were taken.
  void Validate();
  // Notes the object so that its teardown is noticed; false for one that cannot be watched.
  bool Watch(GameObject* object);
  bool Alive(GameObject* object) const;
  GameObject* Kept(GameObject* object);

  bool pressing = false;
  bool selecting = false;
  PointerEventData pointer;
  GameObject* selectedObject = nullptr;
  // Watched objects; an entry goes when its object is torn down.
  std::shared_ptr<std::unordered_set<GameObject*>> watchedObjects;
};

}  // namespace engine
