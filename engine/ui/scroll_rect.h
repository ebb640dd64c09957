#pragma once

#include "engine/core/component.h"
#include "engine/core/static_event.h"
#include "engine/ui/event_handlers.h"

namespace engine {

// A scroll view: dragging moves the content rectangle inside the viewport
// (its own object when none is set) along the enabled directions. After the
// drag the content glides on with its velocity, slowed by decelerationRate
// (the share of speed left after one second); past an edge it springs back
// (Elastic, over `elasticity` seconds), stops at it (Clamped) or goes on
// (Unrestricted). Positions, velocity and bounds are in canvas units.
//
// A drag that runs mostly across the view's directions (mostly horizontal in
// a view that does not scroll horizontally, or mostly vertical in one that
// does not scroll vertically) is handed, begin to end, to the nearest
// enclosing drag handler, so a list inside a pager (or a pager inside a list)
// moves whichever fits the gesture. Subclasses that route drags their own way
// override the drag handlers and call these.
//
// The wheel (or a touchpad's two-finger scroll) moves the content as a drag
// would, scrollSensitivity canvas units per notch, with the same bounds; its
// gesture ends after a pause of wheelPause seconds, and the content then
// glides on and springs back as after a drag. A view takes a wheel event only
// along the event's main direction, where it scrolls and its content
// overflows; otherwise the event goes on to the views around it.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  GameObject* content = nullptr;
  GameObject* viewport = nullptr;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 40;
  float wheelPause = 0.1f;
  // Raised with the normalized position after any movement of the content.
  Event<Vec2> onValueChanged;

  Vec2 velocity() const { return contentVelocity; }
  void SetVelocity(Vec2 velocity) { contentVelocity = velocity; }
  void StopMovement() { contentVelocity = {}; }
  // A wheel gesture holds the content, as a finger would.
  bool IsWheeling() const { return wheeling; }
  // The drag in progress was handed to the enclosing handlers.
  bool RoutesDragToParent() const { return routing; }

  // 0 at the left or bottom end of the content, 1 at the right or top end.
  Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  float horizontalNormalizedPosition() const { return NormalizedAlong(0); }
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedAlong(0, value); }
  float verticalNormalizedPosition() const { return NormalizedAlong(1); }
  void SetVerticalNormalizedPosition(float value) { SetNormalizedAlong(1, value); }

  // The viewport's rectangle and the content's, the latter widened to the
  // viewport (about its pivot) where it is smaller.
  Rect ViewBounds() const;
  Rect ContentBounds() const;

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;
  // Whether a wheel event of this delta is this view's to take.
  bool TakesScroll(Vec2 delta) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  // Neither held nor moving, and inside its bounds.
  bool AtRest() const override;
  virtual bool ShouldRouteToParent(const PointerEventData& data) const;

 private:
  GameObject* ViewObject() const { return viewport ? viewport : gameObject(); }
  Vec2 ContentPosition() const;
  void SetContentPosition(Vec2 position);
  // Moves the content to where a pull from contentStart takes it, within the movement type's bounds.
  void PullTo(Vec2 position);
  // The move that brings the content back inside the view after it moves by delta.
  Vec2 CalculateOffset(Vec2 delta) const;
  float NormalizedAlong(int axis) const;
  void SetNormalizedAlong(int axis, float value);
  void UpdatePrevData();

  Vec2 contentVelocity;
  bool dragging = false;
  bool routing = false;
  bool wheeling = false;
  bool wheeledThisFrame = false;
  float wheelIdle = 0;
  Vec2 wheelPulled;
  Vec2 pointerStart;
  Vec2 contentStart;
  Vec2 prevPosition;
  Rect prevViewBounds;
  Rect prevContentBounds;
};

}  // namespace engine
