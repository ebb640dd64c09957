#pragma once

#include "engine/core/component.h"
#include "engine/core/static_event.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/text.h"

namespace app {

// One scrolling wheel of numbers: the current one in the middle, two on each
// side. A drag steps it by one on every fourth drag event, down to the
// previous number and up to the next; a turn of the mouse wheel steps at once.
// It wraps around at both ends.
class TimePickerSlider : public engine::Component, public engine::IDragHandler, public engine::IScrollHandler {
 public:
  int current = 0;
  int min = 0;
  int max = 23;
  // Drag events since the last step.
  int eventEnabled = 0;
  engine::Text* TimeMinus2 = nullptr;
  engine::Text* TimeMinus1 = nullptr;
  engine::Text* CurrentTime = nullptr;
  engine::Text* TimePlus1 = nullptr;
  engine::Text* TimePlus2 = nullptr;
  // The new value after each step (OnTimeValueChangeEvent).
  engine::Event<int> onTimeChange;

  void SetInitialAmount(int currentAmount, int minAmount, int maxAmount);
  // Redraws the five numbers and taps lightly.
  void UpdateTime();
  // Below the range gives its top, above it its bottom.
  int GetAmountInRange(int amount) const;

  void OnDrag(engine::PointerEventData& data) override;
  void OnScroll(engine::PointerEventData& data) override;

  // A wheel of the given name laid out in rect: the five numbers over a band marking the middle one.
  static TimePickerSlider* Build(engine::GameObject* parent, const char* name, engine::RectTransform rect);

 private:
  void Step(int delta);
  // The number shown offset places from the middle, wrapped round the range.
  int Around(int offset) const;
};

}  // namespace app
