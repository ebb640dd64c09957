/*
 * Moves a content rectangle within a view, by drag, by wheel and by its own momentum. Drag and
 * wheel both end in PullTo, which places the content relative to contentStart, recorded when the
 * gesture began. LateUpdate measures the velocity while the content is held, and after release
 * uses it to glide or to spring back. CalculateOffset is the shared test of how far the content
 * lies out of bounds. Change events come from LateUpdate, which compares against the last
 * snapshot, so setters raise none themselves.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"

namespace engine {
namespace {

float& Along(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Along(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Min(const Rect& r, int axis) { return axis == 0 ? r.x : r.y; }
float Size(const Rect& r, int axis) { return axis == 0 ? r.width : r.height; }

// How far the content follows a pull past the edge: less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
  // The result approaches viewSize without reaching it: in a view of 100, a pull of 100 past the
  // edge moves the content about 35.5.
  const float pulled = 1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1);
  return pulled * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards the target; velocity is carried between steps.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // Keeps the division below finite when the elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // True once the step has reached or passed the target, so the spring stops there instead of
  // swinging to the other side.
  if ((target - current > 0) == (output > target)) {
    output = target;
    velocity = 0;
  }
  return output;
}

}  // namespace

Rect ScrollRect::ViewBounds() const { return Layout::CanvasRectOf(*ViewObject()); }

Rect ScrollRect::ContentBounds() const {
  if (!content) return {};
  const Rect view = ViewBounds();
  Rect c = Layout::CanvasRectOf(*content);
  const Vec2 pivot = content->rect ? content->rect->pivot : Vec2{0.5f, 0.5f};
  // The pivot decides where the added space goes. Vertically, content 100 high in a view of 400
  // with pivot y 1 grows by 300 downwards, so its top edge stays put. Thanks to this, the callers
  // can assume that the content is at least as large as the view.
  if (const float excess = view.width - c.width; excess > 0) {
    c.x -= excess * pivot.x;
    c.width = view.width;
  }
  if (const float excess = view.height - c.height; excess > 0) {
    c.y -= excess * pivot.y;
    c.height = view.height;
  }
  return c;
}

Vec2 ScrollRect::ContentPosition() const {
  return content && content->rect ? content->rect->AnchoredPosition() : Vec2{};
}

void ScrollRect::SetContentPosition(Vec2 position) {
  if (!content || !content->rect) return;
  const Vec2 current = ContentPosition();
  // A disabled axis keeps its present coordinate, so callers may pass a full vector.
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position != current) content->rect->SetAnchoredPosition(position);
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  const Rect view = ViewBounds();
  const Rect c = ContentBounds();
  if (horizontal) {
    // A negative minOffset is a gap at the left edge, a positive maxOffset one at the right. With
    // the view at 0..100 and the content at 0..300, a delta of 20 leaves a gap of 20 and returns
    // -20. The small tolerance keeps rounding noise from counting as out of bounds.
    const float minOffset = view.x - (c.x + delta.x);
    const float maxOffset = (view.x + view.width) - (c.x + c.width + delta.x);
    if (minOffset < -0.001f) {
      offset.x = minOffset;
    } else if (maxOffset > 0.001f) {
      offset.x = maxOffset;
    }
  }
  if (vertical) {
    const float minOffset = view.y - (c.y + delta.y);
    const float maxOffset = (view.y + view.height) - (c.y + c.height + delta.y);
    // The top edge wins: a list rests at its start.
    if (maxOffset > 0.001f) {
      offset.y = maxOffset;
    } else if (minOffset < -0.001f) {
      offset.y = minOffset;
    }
  }
  return offset;
}

float ScrollRect::NormalizedAlong(int axis) const {
  const Rect view = ViewBounds();
  const Rect c = ContentBounds();
  const float hidden = Size(c, axis) - Size(view, axis);
  // With nothing hidden there is no range to divide by, so the result is just one end or the
  // other.
  if (hidden <= 0.001f) return Min(view, axis) > Min(c, axis) ? 1.0f : 0.0f;
  // With the view starting at 0 and 100 long, and the content starting at -50 and 300 long, 200 is
  // hidden and the result is 50 / 200 = 0.25.
  return (Min(view, axis) - Min(c, axis)) / hidden;
}

void ScrollRect::SetNormalizedAlong(int axis, float value) {
  if (!content || !content->rect) return;
  const Rect view = ViewBounds();
  const Rect c = ContentBounds();
  const float hidden = Size(c, axis) - Size(view, axis);
  const float wantedMin = Min(view, axis) - value * hidden;
  Vec2 position = ContentPosition();
  // The anchored position and the bounds have different origins, so the position is shifted by the
  // distance the content's edge has to travel.
  const float target = Along(position, axis) + wantedMin - Min(c, axis);
  if (std::abs(target - Along(position, axis)) > 0.01f) {
    Along(position, axis) = target;
    content->rect->SetAnchoredPosition(position);
  }
  // Otherwise a glide in progress would carry the content away from the position just set.
  Along(contentVelocity, axis) = 0;
}

bool ScrollRect::ShouldRouteToParent(const PointerEventData& data) const {
  const Vec2 moved = data.TotalDelta();
  const float dx = std::abs(moved.x);
  const float dy = std::abs(moved.y);
  // In a view that only scrolls vertically, a move of (30, 10) goes to the parent; an exact
  // diagonal stays here.
  return (!horizontal && dx > dy) || (!vertical && dy > dx);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
  contentVelocity = {};
  wheeling = false;
  // A touch stops the enclosing views' glide as well.
  if (GameObject* parent = gameObject()->Parent()) {
    EventSystem::ExecuteHierarchy<IInitializePotentialDragHandler>(
        parent, [&data](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
  }
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (!IsActiveAndEnabled()) return;
  // Decided once per drag and kept until OnEndDrag, so the gesture cannot change hands halfway.
  routing = ShouldRouteToParent(data);
  if (routing) {
    if (GameObject* parent = gameObject()->Parent()) {
      EventSystem::ExecuteHierarchy<IBeginDragHandler>(parent, [&data](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    }
    return;
  }
  wheeling = false;
  // From the press, so the movement within the drag threshold is not lost.
  pointerStart = Layout::ScreenToCanvas(*ViewObject(), data.pressPosition);
  contentStart = ContentPosition();
  dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (routing) {
    if (GameObject* parent = gameObject()->Parent()) {
      EventSystem::ExecuteHierarchy<IDragHandler>(parent, [&data](IDragHandler& h) { h.OnDrag(data); });
    }
    return;
  }
  if (!dragging || !IsActiveAndEnabled()) return;
  const Vec2 cursor = Layout::ScreenToCanvas(*ViewObject(), data.position);
  // Computed from the start of the drag rather than added up per event, so the rubber band does
  // not compound and returning the pointer returns the content.
  PullTo(contentStart + (cursor - pointerStart));
}

void ScrollRect::PullTo(Vec2 position) {
  const Vec2 offset = CalculateOffset(position - ContentPosition());
  // Adding the offset puts the content exactly at the edge. Subtracting the rubber share, which
  // has the offset's sign, then lets it stick out by that much: an offset of -100 in a view of 100
  // leaves it about 35.5 past the edge.
  position = position + offset;
  if (movementType == MovementType::Elastic) {
    const Rect view = ViewBounds();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (routing) {
    routing = false;
    if (GameObject* parent = gameObject()->Parent()) {
      EventSystem::ExecuteHierarchy<IEndDragHandler>(parent, [&data](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    return;
  }
  // The velocity gathered by LateUpdate is left in place and starts the glide.
  dragging = false;
}

bool ScrollRect::TakesScroll(Vec2 delta) const {
  if (!content || !content->rect || delta == Vec2{}) return false;
  // Equal amounts on both axes count as vertical.
  const int axis = std::abs(delta.x) > std::abs(delta.y) ? 0 : 1;
  if (!(axis == 0 ? horizontal : vertical)) return false;
  return Size(ContentBounds(), axis) - Size(ViewBounds(), axis) > 0.001f;
}

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!IsActiveAndEnabled() || !TakesScroll(data.scrollDelta)) return;
  // Marked as used even during a drag, so that the views around this one do not scroll meanwhile.
  data.used = true;
  // The finger has the content; the wheel waits.
  if (dragging) return;
  if (!wheeling) {
    wheeling = true;
    contentVelocity = {};
    wheelPulled = {};
    contentStart = ContentPosition();
  }
  // Makes the next LateUpdate restart wheelIdle, so idle time left from an earlier gesture does
  // not count.
  wheeledThisFrame = true;
  // Turned away from the user the wheel shows what lies above: the content moves down (canvas y is up).
  Vec2 pull{-data.scrollDelta.x * scrollSensitivity, -data.scrollDelta.y * scrollSensitivity};
  if (!horizontal) pull.x = 0;
  if (!vertical) pull.y = 0;
  // The unbounded total is kept and PullTo applies the limits afresh: three notches of 1 at
  // sensitivity 40 ask for 120 units from contentStart.
  wheelPulled = wheelPulled + pull;
  PullTo(contentStart + wheelPulled);
}

// A fresh snapshot keeps changes made while disabled from being reported or measured as speed.
void ScrollRect::OnEnable() { UpdatePrevData(); }

void ScrollRect::OnDisable() {
  dragging = false;
  routing = false;
  wheeling = false;
  contentVelocity = {};
}

void ScrollRect::UpdatePrevData() {
  prevPosition = ContentPosition();
  prevViewBounds = ViewBounds();
  prevContentBounds = ContentBounds();
}

bool ScrollRect::AtRest() const {
  if (!content || !content->rect) return true;
  // The exact comparison with zero can succeed because LateUpdate drops speeds below 1 to zero.
  return !dragging && !wheeling && contentVelocity == Vec2{} && CalculateOffset({}) == Vec2{};
}

void ScrollRect::LateUpdate() {
  if (!content || !content->rect) return;
  const float dt = static_cast<float>(Time::deltaTime());
  // The velocity estimate below divides by dt. Movement made during a skipped step is still
  // measured by the next one, as prevPosition is unchanged.
  if (dt <= 0) return;
  if (wheeling) {
    wheelIdle = wheeledThisFrame ? 0 : wheelIdle + dt;
    wheeledThisFrame = false;
    // The pause ends the gesture as lifting the finger ends a drag.
    if (wheelIdle >= wheelPause) wheeling = false;
  }
  const bool held = dragging || wheeling;
  Vec2 offset = CalculateOffset({});
  if (!held && (offset != Vec2{} || contentVelocity != Vec2{})) {
    const Vec2 start = ContentPosition();
    Vec2 position = start;
    for (int axis = 0; axis < 2; ++axis) {
      float& v = Along(contentVelocity, axis);
      if (movementType == MovementType::Elastic && Along(offset, axis) != 0) {
        const float edge = Along(start, axis) + Along(offset, axis);
        Along(position, axis) = SmoothDamp(Along(start, axis), edge, v, elasticity, dt);
        if (std::abs(v) < 1) {
          v = 0;
          // Without speed the spring would creep over the last fraction of a unit.
          if (std::abs(edge - Along(position, axis)) < 0.5f) Along(position, axis) = edge;
        }
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135, a
        // speed of 1000 falls to 135 after one second, however many steps that took.
        v *= std::pow(decelerationRate, dt);
        if (std::abs(v) < 1) v = 0;
        Along(position, axis) += v * dt;
      } else {
        v = 0;
      }
    }
    // The glide above ignores the bounds, so its result is brought back to the edge before it is
    // applied.
    if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - start);
    SetContentPosition(position);
  }
  if (held && inertia) {
    const Vec2 moved = ContentPosition() - prevPosition;
    const Vec2 newVelocity = moved * (1 / dt);
    // Blends over several frames so that one uneven frame does not set the release speed. At dt
    // 0.02 a fifth of the difference is taken: from rest, 4 units moved means 200 per second and
    // yields 40. Holding still lets the speed fade again.
    const float t = std::min(1.0f, dt * 10);
    contentVelocity = contentVelocity + (newVelocity - contentVelocity) * t;
  }
  // Resizing the view or the content also raises the event. The snapshot is renewed only after the
  // velocity estimate has used the old one.
  if (ContentPosition() != prevPosition || ViewBounds() != prevViewBounds || ContentBounds() != prevContentBounds) {
    onValueChanged.Invoke(normalizedPosition());
    UpdatePrevData();
  }
}

}  // namespace engine
