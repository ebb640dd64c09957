/*
 * Turns drags and mouse wheel turns into single steps of a number that wraps within min and max,
 * and redraws the five visible rows after each. Both inputs meet in Step, which raises
 * onTimeChange; SetInitialAmount sets value and range without raising it. Build leaves the rows
 * empty, so a new wheel shows numbers only after one of these two has run.
 */
#include "app/reminders/time_picker_slider.h"

#include <cstdio>
#include <string>

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "platform/haptics.h"

namespace app {
namespace {

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

void Show(engine::Text* text, int value) {
  if (text) text->text = TwoDigits(value);
}

}  // namespace

void TimePickerSlider::SetInitialAmount(int currentAmount, int minAmount, int maxAmount) {
  // Value and range are in place before the redraw, because Around wraps the neighbours by them.
  current = currentAmount;
  min = minAmount;
  max = maxAmount;
  UpdateTime();
}

int TimePickerSlider::GetAmountInRange(int amount) const {
  if (amount < min) return max;
  if (amount > max) return min;
  return amount;
}

int TimePickerSlider::Around(int offset) const {
  // The range rule wraps one step; two steps from an end must land two into the other end,
  // or 0 would show 23 above it twice.
  int amount = current + offset;
  // With 0 to 23 and 0 in the middle, offset -2 becomes -2 + 24 = 22. Two rounds cover even a
  // range of one value: from 5 alone, 3 becomes 4, then 5.
  for (int i = 0; i < 2 && (amount < min || amount > max); ++i) {
    amount += amount < min ? max - min + 1 : -(max - min + 1);
  }
  return GetAmountInRange(amount);
}

void TimePickerSlider::UpdateTime() {
  Show(TimeMinus2, Around(-2));
  Show(TimeMinus1, Around(-1));
  Show(CurrentTime, Around(0));
  Show(TimePlus1, Around(1));
  Show(TimePlus2, Around(2));
  platform::Haptics::LightTap();
}

void TimePickerSlider::Step(int delta) {
  // A step is one up or down, so the simple rule is enough here: 23 + 1 gives 0, and 0 - 1 gives
  // 23.
  current = GetAmountInRange(current + delta);
  onTimeChange.Invoke(current);
  UpdateTime();
}

void TimePickerSlider::OnDrag(engine::PointerEventData& data) {
  // The count runs 1, 2, 3 without a step, and the fourth event steps by its own direction alone.
  // Only a step resets it, so a drag that ends early leaves its count to the next one.
  if (eventEnabled <= 2) {
    ++eventEnabled;
    return;
  }
  eventEnabled = 0;
  // Screen y grows downwards: pulling the wheel down brings the previous number to the middle.
  Step(data.delta.y > 0 ? -1 : 1);
}

void TimePickerSlider::OnScroll(engine::PointerEventData& data) {
  // A purely sideways turn takes no step and leaves the event unmarked.
  if (data.scrollDelta.y == 0) return;
  data.used = true;
  // Turned away from the user the numbers move up, as a list under the wheel would.
  Step(data.scrollDelta.y > 0 ? 1 : -1);
}

TimePickerSlider* TimePickerSlider::Build(engine::GameObject* parent, const char* name, engine::RectTransform rect) {
  auto* wheel = PanelFrame::AddImage(parent, name, rect, theme::SurfaceRaised, theme::CornerRadius);
  auto* object = wheel->gameObject();
  auto* slider = object->AddComponent<TimePickerSlider>();
  constexpr float Row = 1.0f / 5;
  // From 2/5 to 3/5 of the height, exactly the row that addRow gives to fromTop 2. It is added
  // before the rows so that the numbers are drawn over it.
  PanelFrame::AddImage(object, "Band", {{0, 2 * Row}, {1, 3 * Row}, {0.5f, 0.5f}, {6, 0}, {-6, 0}}, theme::AccentSoft,
                       10)
      ->raycastTarget = false;
  auto addRow = [&](const char* rowName, int fromTop, float size, engine::Color color) {
    const float top = 1 - fromTop * Row;
    auto* text =
        PanelFrame::AddText(object, rowName, "", {{0, top - Row}, {1, top}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, size, color);
    text->raycastTarget = false;
    return text;
  };
  const engine::Color faint{theme::TextSecondary.r, theme::TextSecondary.g, theme::TextSecondary.b, 0.45f};
  slider->TimeMinus2 = addRow("TimeMinus2", 0, theme::CaptionSize, faint);
  slider->TimeMinus1 = addRow("TimeMinus1", 1, theme::BodySize, theme::TextSecondary);
  slider->CurrentTime = addRow("CurrentTime", 2, theme::TitleSize, theme::Accent);
  slider->TimePlus1 = addRow("TimePlus1", 3, theme::BodySize, theme::TextSecondary);
  slider->TimePlus2 = addRow("TimePlus2", 4, theme::CaptionSize, faint);
  return slider;
}

}  // namespace app
