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

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Depth first in draw order: a parent before its children, siblings in order.
void Collect(GameObject& o, Vec2 point, std::optional<Rect> clip, std::vector<Candidate>& out, int& drawIndex) {
  if (!o.ActiveSelf() || o.IsDestroyed()) return;
  if (auto* group = o.GetComponent<CanvasGroup>(); group && !group->blocksRaycasts) return;
  if (auto* mask = o.GetComponent<RectMask>(); mask && mask->IsActiveAndEnabled()) {
    const Rect r = Layout::ScreenRectOf(o);
    clip = clip ? Intersect(*clip, r) : r;
  }
  if (clip && !clip->Contains(point)) return;
  ++drawIndex;
  if (IsRaycastTarget(o)) {
    const Canvas* canvas = Layout::CanvasOf(o);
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

EventSystem::EventSystem() : watched_(std::make_shared<std::unordered_set<GameObject*>>()) {}

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 screen) {
  std::vector<Candidate> candidates;
  int drawIndex = 0;
  for (Scene* scene : SceneManager::LoadedScenes()) {
    for (const auto& root : scene->Roots()) Collect(*root, screen, std::nullopt, candidates, drawIndex);
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.drawIndex > b.drawIndex;
  });
  std::vector<GameObject*> hits;
  hits.reserve(candidates.size());
  for (const auto& c : candidates) hits.push_back(c.object);
  return hits;
}

void EventSystem::Process() {
  Validate();
  const auto samples = Input::PointerSamples();
  for (const auto& sample : samples) {
    switch (sample.phase) {
      case PointerSample::Phase::Down: Press(sample.position); break;
      case PointerSample::Phase::Move: Move(sample.position); break;
      case PointerSample::Phase::Up: Release(sample.position); break;
    }
  }
  for (const auto& sample : std::vector<ScrollSample>(Input::ScrollSamples())) Scroll(sample);
  if (GameObject* selected = Kept(selected_)) {
    Execute<IUpdateSelectedHandler>(selected, [](IUpdateSelectedHandler& h) { h.OnUpdateSelected(); });
  }
}

void EventSystem::Press(Vec2 position) {
  // A release the host never reported ends the earlier press where it was.
  if (pressed_) Release(pointer_.position);
  pointer_ = PointerEventData{};
  pointer_.position = position;
  pointer_.pressPosition = position;
  pointer_.eligibleForClick = true;
  GameObject* hit = Topmost(position);
  pointer_.pointerCurrentRaycast = hit;
  // A press on anything that does not take the focus takes it from the focused field.
  if (GetEventHandler<ISelectHandler>(hit) != Kept(selected_)) SetSelectedGameObject(nullptr);
  GameObject* pressed =
      ExecuteHierarchy<IPointerDownHandler>(hit, [this](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);
  pointer_.pointerPress = pressed;
  pointer_.rawPointerPress = hit;
  pointer_.pointerDrag = GetEventHandler<IDragHandler>(hit);
  if (pointer_.pointerDrag) {
    Execute<IInitializePotentialDragHandler>(
        pointer_.pointerDrag, [this](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(pointer_); });
  }
  pressed_ = true;
  for (GameObject** o :
       {&pointer_.pointerCurrentRaycast, &pointer_.pointerPress, &pointer_.rawPointerPress, &pointer_.pointerDrag}) {
    if (*o && !Watch(*o)) *o = nullptr;
  }
}

void EventSystem::Move(Vec2 position) {
  if (!pressed_ || position == pointer_.position) return;
  pointer_.delta = position - pointer_.position;
  pointer_.position = position;
  pointer_.pointerCurrentRaycast = Topmost(position);
  if (pointer_.pointerCurrentRaycast && !Watch(pointer_.pointerCurrentRaycast))
    pointer_.pointerCurrentRaycast = nullptr;
  if (pointer_.pointerDrag && !pointer_.dragging) {
    const Vec2 moved = position - pointer_.pressPosition;
    const float threshold = static_cast<float>(pixelDragThreshold);
    if (!pointer_.useDragThreshold || moved.x * moved.x + moved.y * moved.y >= threshold * threshold) {
      Execute<IBeginDragHandler>(pointer_.pointerDrag, [this](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
      pointer_.dragging = true;
    }
  }
  if (!pointer_.dragging) return;
  // Once a drag has taken the press over, the pressed element is released without a click.
  if (pointer_.pointerPress != pointer_.pointerDrag) {
    Execute<IPointerUpHandler>(pointer_.pointerPress, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
    pointer_.eligibleForClick = false;
    pointer_.pointerPress = nullptr;
    pointer_.rawPointerPress = nullptr;
  }
  Execute<IDragHandler>(pointer_.pointerDrag, [this](IDragHandler& h) { h.OnDrag(pointer_); });
}

void EventSystem::Release(Vec2 position) {
  if (!pressed_) return;
  Move(position);
  Execute<IPointerUpHandler>(pointer_.pointerPress, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
  GameObject* hit = Topmost(position);
  pointer_.pointerCurrentRaycast = hit;
  if (pointer_.pointerPress && pointer_.eligibleForClick &&
      GetEventHandler<IPointerClickHandler>(hit) == pointer_.pointerPress) {
    Execute<IPointerClickHandler>(pointer_.pointerPress,
                                  [this](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
  }
  pointer_.eligibleForClick = false;
  pointer_.pointerPress = nullptr;
  pointer_.rawPointerPress = nullptr;
  if (pointer_.pointerDrag && pointer_.dragging) {
    Execute<IEndDragHandler>(pointer_.pointerDrag, [this](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
  }
  pointer_.pointerDrag = nullptr;
  pointer_.dragging = false;
  pressed_ = false;
}

void EventSystem::Scroll(const ScrollSample& sample) {
  PointerEventData data;
  data.position = sample.position;
  data.pressPosition = sample.position;
  data.scrollDelta = sample.delta;
  data.pointerCurrentRaycast = Topmost(sample.position);
  for (GameObject* o = data.pointerCurrentRaycast; o && !data.used; o = o->Parent()) {
    Execute<IScrollHandler>(o, [&data](IScrollHandler& h) {
      if (!data.used) h.OnScroll(data);
    });
  }
}

GameObject* EventSystem::currentSelectedGameObject() { return Kept(selected_); }

void EventSystem::SetSelectedGameObject(GameObject* object) {
  if (selecting_) return;
  GameObject* current = Kept(selected_);
  if (object == current) return;
  if (object && !Watch(object)) object = nullptr;
  selecting_ = true;
  selected_ = nullptr;
  if (current) Execute<IDeselectHandler>(current, [](IDeselectHandler& h) { h.OnDeselect(); });
  selected_ = object;
  if (object) Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
  selecting_ = false;
}

const PointerEventData* EventSystem::CurrentPointer() {
  Validate();
  return pressed_ ? &pointer_ : nullptr;
}

void EventSystem::Reset() {
  pressed_ = false;
  pointer_ = PointerEventData{};
  selected_ = nullptr;
  selecting_ = false;
  Input::SetWantsTextInput(false);
}

void EventSystem::Validate() {
  for (GameObject** o : {&pointer_.pointerCurrentRaycast, &pointer_.pointerPress, &pointer_.rawPointerPress,
                         &pointer_.pointerDrag, &selected_}) {
    if (*o && !Alive(*o)) *o = nullptr;
  }
}

bool EventSystem::Watch(GameObject* object) {
  if (watched_->contains(object)) return true;
  if (object->Components().empty()) return false;
  watched_->insert(object);
  // The token is released when that component is torn down with its object.
  std::weak_ptr<std::unordered_set<GameObject*>> weak = watched_;
  object->Components().front()->Keep(Subscription([weak, object] {
    if (auto watched = weak.lock()) watched->erase(object);
  }));
  return true;
}

bool EventSystem::Alive(GameObject* object) const { return object && watched_->contains(object); }

GameObject* EventSystem::Kept(GameObject* object) { return Alive(object) ? object : nullptr; }

}  // namespace engine
