/*
 * Turns each frame's pointer and wheel samples into handler calls on screen elements, and keeps
 * track of the focus. Process first drops references to objects that are gone, then plays the
 * samples in order through Press, Move and Release, then the wheel, and finally updates the
 * selected object. One PointerEventData carries the state of a press from Press to Release.
 * Objects remembered between frames are raw pointers, so they are registered with Watch and looked
 * up in the watched set before later use.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <optional>

#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// A hit with its two sort keys; drawIndex runs on across all roots and scenes, so no two
// candidates share one.
struct Candidate {
  GameObject* object;
  int sortingOrder;
  int drawIndex;
};

bool IsRaycastTarget(const GameObject& o) {
  if (auto* image = o.GetComponent<Image>(); image && image->raycastTarget && image->IsActiveAndEnabled()) return true;
  if (auto* text = o.GetComponent<Text>(); text && text->raycastTarget && text->IsActiveAndEnabled()) return true;
  return false;
}

Rect Overlap(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that do not meet give a size of 0, not a negative one: x ranges 0 to 10 and 20 to
  // 30 yield x 20, width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Depth first in draw order: a parent before its children, siblings in order.
void Collect(GameObject& o, Vec2 point, std::optional<Rect> clip, std::vector<Candidate>& out, int& drawIndex) {
  // Returning here skips the whole subtree, as does a group that lets raycasts through.
  if (!o.ActiveSelf() || o.IsDestroyed()) return;
  if (auto* group = o.GetComponent<CanvasGroup>(); group && !group->blocksRaycasts) return;
  if (auto* mask = o.GetComponent<RectMask>(); mask && mask->IsActiveAndEnabled()) {
    const Rect r = Layout::ScreenRectOf(o);
    // Nested masks can only narrow the clip. It is passed by value, so a mask affects its own
    // object and descendants but not its siblings.
    clip = clip ? Overlap(*clip, r) : r;
  }
  // Descendants inherit this clip, so none of them could be hit either.
  if (clip && !clip->Contains(point)) return;
  ++drawIndex;
  if (IsRaycastTarget(o)) {
    const Canvas* canvas = Layout::CanvasOf(o);
    // Only the object's own hit depends on its rectangle; children are still visited, as they may
    // extend beyond it.
    if (canvas && Layout::ScreenRectOf(o).Contains(point)) out.push_back({&o, canvas->sortingOrder, drawIndex});
  }
  for (const auto& child : o.Children()) Collect(*child, point, clip, out, drawIndex);
}

GameObject* Topmost(Vec2 point) {
  auto hits = EventSystem::RaycastAll(point);
  return hits.empty() ? nullptr : hits.front();
}

}  // namespace

EventSystem& EventSystem::Instance() {
  static EventSystem system;
  return system;
}

EventSystem::EventSystem() : watchedObjects(std::make_shared<std::unordered_set<GameObject*>>()) {}

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 screen) {
  std::vector<Candidate> candidates;
  int drawIndex = 0;
  for (Scene* scene : SceneManager::LoadedScenes()) {
    for (const auto& root : scene->Roots()) Collect(*root, screen, std::nullopt, candidates, drawIndex);
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Later drawn comes first. Unique indices make the order total, so it does not matter that
    // std::sort is unstable.
    return a.drawIndex > b.drawIndex;
  });
  std::vector<GameObject*> hits;
  hits.reserve(candidates.size());
  for (const auto& c : candidates) hits.push_back(c.object);
  return hits;
}

void EventSystem::Process() {
  Validate();
  // Handlers run inside these loops, so both sample lists are copied before being walked.
  const auto samples = Input::PointerSamples();
  for (const auto& sample : samples) {
    switch (sample.phase) {
      case PointerSample::Phase::Down: Press(sample.position); break;
      case PointerSample::Phase::Move: Move(sample.position); break;
      case PointerSample::Phase::Up: Release(sample.position); break;
    }
  }
  for (const auto& sample : std::vector<ScrollSample>(Input::ScrollSamples())) Scroll(sample);
  // Read after the pointer events, so a press that moved the focus this frame is already taken
  // into account.
  if (GameObject* selected = Kept(selectedObject)) {
    Execute<IUpdateSelectedHandler>(selected, [](IUpdateSelectedHandler& h) { h.OnUpdateSelected(); });
  }
}

void EventSystem::Press(Vec2 position) {
  // A release the host never reported ends the earlier press where it was.
  if (pressing) Release(pointer.position);
  pointer = PointerEventData{};
  pointer.position = position;
  pointer.pressPosition = position;
  pointer.eligibleForClick = true;
  GameObject* hit = Topmost(position);
  pointer.pointerCurrentRaycast = hit;
  // A press on anything that does not take the focus takes it from the focused field.
  if (GetEventHandler<ISelectHandler>(hit) != Kept(selectedObject)) SetSelectedGameObject(nullptr);
  GameObject* pressed =
      ExecuteHierarchy<IPointerDownHandler>(hit, [this](IPointerDownHandler& h) { h.OnPointerDown(pointer); });
  // With no down handler around, the nearest click handler counts as pressed, because Release
  // clicks only the object held in pointerPress.
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);
  pointer.pointerPress = pressed;
  pointer.rawPointerPress = hit;
  pointer.pointerDrag = GetEventHandler<IDragHandler>(hit);
  if (pointer.pointerDrag) {
    Execute<IInitializePotentialDragHandler>(
        pointer.pointerDrag, [this](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(pointer); });
  }
  pressing = true;
  for (GameObject** o :
       {&pointer.pointerCurrentRaycast, &pointer.pointerPress, &pointer.rawPointerPress, &pointer.pointerDrag}) {
    // An object that cannot be watched is forgotten, since its teardown would go unnoticed.
    if (*o && !Watch(*o)) *o = nullptr;
  }
}

void EventSystem::Move(Vec2 position) {
  // Moves without a press, and samples that repeat the position, send nothing.
  if (!pressing || position == pointer.position) return;
  pointer.delta = position - pointer.position;
  pointer.position = position;
  pointer.pointerCurrentRaycast = Topmost(position);
  if (pointer.pointerCurrentRaycast && !Watch(pointer.pointerCurrentRaycast)) pointer.pointerCurrentRaycast = nullptr;
  if (pointer.pointerDrag && !pointer.dragging) {
    const Vec2 moved = position - pointer.pressPosition;
    const float threshold = static_cast<float>(pixelDragThreshold);
    // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 36 + 64 =
    // 100 and starts the drag. The distance is taken from the press position, so slow moves add
    // up.
    if (!pointer.useDragThreshold || moved.x * moved.x + moved.y * moved.y >= threshold * threshold) {
      Execute<IBeginDragHandler>(pointer.pointerDrag, [this](IBeginDragHandler& h) { h.OnBeginDrag(pointer); });
      // Set after the call, so OnBeginDrag still sees dragging as false. The same sample then goes
      // on to OnDrag.
      pointer.dragging = true;
    }
  }
  if (!pointer.dragging) return;
  // Once a drag has taken the press over, the pressed element is released without a click.
  if (pointer.pointerPress != pointer.pointerDrag) {
    Execute<IPointerUpHandler>(pointer.pointerPress, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer); });
    pointer.eligibleForClick = false;
    pointer.pointerPress = nullptr;
    pointer.rawPointerPress = nullptr;
  }
  Execute<IDragHandler>(pointer.pointerDrag, [this](IDragHandler& h) { h.OnDrag(pointer); });
}

void EventSystem::Release(Vec2 position) {
  if (!pressing) return;
  // Runs the final position through Move first, so the drag sees it, and a quick release far from
  // the press can still become a drag.
  Move(position);
  // Does nothing when a drag has taken over, as Move has already sent the up event and cleared
  // pointerPress.
  Execute<IPointerUpHandler>(pointer.pointerPress, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer); });
  GameObject* hit = Topmost(position);
  pointer.pointerCurrentRaycast = hit;
  // The release must resolve to the same click handler as the press. An object handling both the
  // click and the drag keeps its press in Move, so it may still be clicked after a drag.
  if (pointer.pointerPress && pointer.eligibleForClick &&
      GetEventHandler<IPointerClickHandler>(hit) == pointer.pointerPress) {
    Execute<IPointerClickHandler>(pointer.pointerPress, [this](IPointerClickHandler& h) { h.OnPointerClick(pointer); });
  }
  pointer.eligibleForClick = false;
  pointer.pointerPress = nullptr;
  pointer.rawPointerPress = nullptr;
  // The end of a drag is reported after the up and click events, and only if the drag had begun.
  if (pointer.pointerDrag && pointer.dragging) {
    Execute<IEndDragHandler>(pointer.pointerDrag, [this](IEndDragHandler& h) { h.OnEndDrag(pointer); });
  }
  pointer.pointerDrag = nullptr;
  pointer.dragging = false;
  pressing = false;
}

void EventSystem::Scroll(const ScrollSample& sample) {
  // Uses its own event data, so turning the wheel during a press leaves the press state alone.
  PointerEventData data;
  data.position = sample.position;
  data.pressPosition = sample.position;
  data.scrollDelta = sample.delta;
  data.pointerCurrentRaycast = Topmost(sample.position);
  for (GameObject* o = data.pointerCurrentRaycast; o && !data.used; o = o->Parent()) {
    Execute<IScrollHandler>(o, [&data](IScrollHandler& h) {
      // Checked again per component, because an earlier handler on the same object may have used
      // the event.
      if (!data.used) h.OnScroll(data);
    });
  }
}

GameObject* EventSystem::currentSelectedGameObject() { return Kept(selectedObject); }

void EventSystem::SetSelectedGameObject(GameObject* object) {
  // A call made from within OnSelect or OnDeselect is ignored, which prevents recursion.
  if (selecting) return;
  GameObject* current = Kept(selectedObject);
  if (object == current) return;
  if (object && !Watch(object)) object = nullptr;
  selecting = true;
  // The old object sees no selection during OnDeselect, while the new one is already current when
  // its OnSelect runs.
  selectedObject = nullptr;
  if (current) Execute<IDeselectHandler>(current, [](IDeselectHandler& h) { h.OnDeselect(); });
  selectedObject = object;
  if (object) Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
  selecting = false;
}

void EventSystem::Reset() {
  pressing = false;
  pointer = PointerEventData{};
  selectedObject = nullptr;
  selecting = false;
  // No OnDeselect is sent here, so the request for text input is withdrawn directly.
  Input::SetWantsTextInput(false);
}

void EventSystem::Validate() {
  for (GameObject** o : {&pointer.pointerCurrentRaycast, &pointer.pointerPress, &pointer.rawPointerPress,
                         &pointer.pointerDrag, &selectedObject}) {
    if (*o && !Alive(*o)) *o = nullptr;
  }
}

bool EventSystem::Watch(GameObject* object) {
  // One subscription per object is enough, however often it is pressed or selected.
  if (watchedObjects->contains(object)) return true;
  // The teardown token has to be held by a component, so an object without any cannot be watched.
  if (object->Components().empty()) return false;
  watchedObjects->insert(object);
  // The token is released when that component is torn down with its object.
  std::weak_ptr<std::unordered_set<GameObject*>> weak = watchedObjects;
  // Holds the set weakly, so a token released after the set is gone does nothing.
  object->Components().front()->Keep(Subscription([weak, object] {
    if (auto watched = weak.lock()) watched->erase(object);
  }));
  return true;
}

// Looks up the address only and never dereferences it, so it can be asked about an object already
// torn down.
bool EventSystem::Alive(GameObject* object) const { return object && watchedObjects->contains(object); }

GameObject* EventSystem::Kept(GameObject* object) { return Alive(object) ? object : nullptr; }

}  // namespace engine
