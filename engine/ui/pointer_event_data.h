#pragma once

#include "engine/core/geometry.h"

namespace engine {

class GameObject;

// The state of the pointer through one press (or one wheel event), handed to
// every handler of it.
// Positions are screen pixels (origin top left, y down).
struct PointerEventData {
  Vec2 position;
  // Movement since the previous event of this press.
  Vec2 delta;
  Vec2 pressPosition;
  // The topmost element under the pointer at this event.
  GameObject* pointerCurrentRaycast = nullptr;
  // The element hit by the press, and the handler that took the press.
  GameObject* rawPointerPress = nullptr;
  GameObject* pointerPress = nullptr;
  // The handler that receives this press's drag events.
  GameObject* pointerDrag = nullptr;
  bool eligibleForClick = false;
  bool dragging = false;
  // Off for elements that follow the pointer from the first pixel (sliders).
  bool useDragThreshold = true;
  // A wheel event's turn, in notches (see ScrollSample).
  Vec2 scrollDelta;
  // Set by the handler that took a wheel event, which then goes no further.
  bool used = false;

  // Total movement since the press.
  Vec2 TotalDelta() const { return position - pressPosition; }
};

}  // namespace engine
