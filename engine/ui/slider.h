#pragma once

#include "engine/core/static_event.h"
#include "engine/ui/selectable.h"

namespace engine {

// A value in a range, set by pressing or dragging along the slider. The fill
// child is stretched from the start to the value (or, when its Image is
// filled, drawn to that fraction); the handle child is anchored at the value.
// Presses and drags are measured along the handle's parent (the slide area),
// else the fill's parent, else the slider itself.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  GameObject* fillRect = nullptr;
  GameObject* handleRect = nullptr;
  Direction direction = Direction::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float value() const { return ClampValue(rawValue); }
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // The value as a fraction of the range.
  float normalizedValue() const;
  void SetNormalizedValue(float fraction);

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;

 protected:
  void OnEnable() override;

 private:
  bool MayDrag() const { return IsActiveAndEnabled() && IsInteractable(); }
  bool Horizontal() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft; }
  bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  float ClampValue(float value) const;
  void Set(float value, bool notify);
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& data);
  GameObject* ClickArea() const;

  float rawValue = 0;
  // Where on the handle it was grabbed, so that it does not jump to the pointer.
  float grabOffset = 0;
};

}  // namespace engine
