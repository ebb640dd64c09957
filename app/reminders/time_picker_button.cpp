/*
 * Keeps a time of day as "hour:minute" text and shows it in the AM/PM form. A tap climbs to the
 * enclosing canvas, puts a picker there, sets it to the stored text and waits for its choice,
 * which HandleTimeChange stores and passes on through the button's own onTimeChange. SetValue is
 * the quiet way in: it changes the text and the label without raising that event.
 */
#include "app/reminders/time_picker_button.h"

#include <charconv>
#include <cstdio>

#include "app/reminders/time_picker_modal.h"
#include "app/ui/fader_panel.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

namespace app {
namespace {

// from_chars stops at the first character it cannot read, so the end must be reached too: "5x"
// gives none, as do " 5", "+5" and a number too large for an int.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

}  // namespace

// Splits at the first colon, so "1:2:3" gives none: its minute part would be "2:3".
std::optional<std::pair<int, int>> TimePickerButton::ParseTime(const std::string& time) {
  const auto colon = time.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string_view view(time);
  const auto hour = ParseInt(view.substr(0, colon));
  const auto minute = ParseInt(view.substr(colon + 1));
  if (!hour || !minute) return std::nullopt;
  return std::pair{*hour, *minute};
}

std::string TimePickerButton::GetTimeInAmPmFormat(const std::string& time) {
  const auto parsed = ParseTime(time);
  if (!parsed) return time;
  const auto [h, m] = *parsed;
  const int shown = h > 12 ? h - 12 : h;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d %s", shown, m, h < 12 ? "AM" : "PM");
  return text;
}

void TimePickerButton::SetValue(const std::string& time) {
  currentTime = time;
  if (text) text->text = GetTimeInAmPmFormat(time);
}

void TimePickerButton::Start() {
  if (auto* button = GetComponent<engine::Button>()) button->AddListener([this] { OpenTimePickerModal(); });
}

void TimePickerButton::OpenTimePickerModal() {
  engine::GameObject* canvas = gameObject();
  while (canvas->Parent() && !canvas->GetComponent<engine::Canvas>()) canvas = canvas->Parent();
  if (!TimePickerModalTemplate) {
    engine::Log::Error("The time button has no picker template");
    return;
  }
  auto* picker = FaderPanel::InstantiatePanel(TimePickerModalTemplate, canvas)->GetComponent<TimePickerModal>();
  if (!picker) {
    engine::Log::Error("The time picker template lacks its TimePickerModal");
    return;
  }
  // The time is set before Show, so the wheels already stand right when the picker appears. The
  // picker raises its event on Save alone; a cancel leaves this button's time as it was.
  picker->SetCurrentTime(currentTime);
  Subscribe(picker->onTimeChange, [this](const std::string& time) { HandleTimeChange(time); });
  picker->Show();
}

void TimePickerButton::HandleTimeChange(const std::string& time) {
  // Stored first, so a listener that reads value() already finds the new time.
  SetValue(time);
  onTimeChange.Invoke(time);
}

TimePickerButton* TimePickerButton::Build(engine::GameObject* parent, const char* name, engine::RectTransform rect,
                                          engine::ObjectTemplate pickerTemplate) {
  auto* image = PanelFrame::AddImage(parent, name, rect, theme::SurfaceRaised, theme::ButtonHeight / 2);
  auto* object = image->gameObject();
  object->AddComponent<engine::Button>();
  auto* button = object->AddComponent<TimePickerButton>();
  button->text =
      PanelFrame::AddText(object, "Text", "", engine::RectTransform::Stretch(), theme::BodySize, theme::Accent);
  button->text->raycastTarget = false;
  button->TimePickerModalTemplate = std::move(pickerTemplate);
  // Comes after the label is assigned, since SetValue skips a null label; the default "00:00" then
  // reads "00:00 AM".
  button->SetValue(button->currentTime);
  return button;
}

}  // namespace app
