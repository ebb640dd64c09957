/*
 * Lets the user choose an hour and a minute on two wheels and hands the pair back as text.
 * SetCurrentTime moves the wheels to a starting time, each wheel step is copied into hour or
 * minute, and Save builds its text from those two fields. Nothing is reported before Save, so
 * hiding the dialog by Cancel drops the choice.
 */
#include "app/reminders/time_picker_modal.h"

#include "app/reminders/time_picker_button.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"

namespace app {

void TimePickerModal::SetCurrentTime(const std::string& time) {
  const auto parsed = TimePickerButton::ParseTime(time);
  if (!parsed) engine::Log::Error("Not a time of day: \"" + time + "\"; the picker starts at 0:00");
  // Both fields are set here directly because SetInitialAmount raises no onTimeChange; without
  // this, a Save with untouched wheels would report the old values.
  hour = parsed ? parsed->first : 0;
  minute = parsed ? parsed->second : 0;
  if (HourSlider) HourSlider->SetInitialAmount(hour, 0, 23);
  if (MinuteSlider) MinuteSlider->SetInitialAmount(minute, 0, 59);
}

void TimePickerModal::Save() {
  // Plain numbers are enough: TimePickerButton::ParseTime reads "9:5" back as 9 and 5, and the
  // label adds the zeros.
  onTimeChange.Invoke(std::to_string(hour) + ":" + std::to_string(minute));
  HidePanel();
}

void TimePickerModal::Start() {
  if (SaveButton) SaveButton->AddListener([this] { Save(); });
  if (CancelButton) CancelButton->AddListener([this] { HidePanel(); });
  if (HourSlider) Subscribe(HourSlider->onTimeChange, [this](int value) { hour = value; });
  if (MinuteSlider) Subscribe(MinuteSlider->onTimeChange, [this](int value) { minute = value; });
}

engine::ObjectTemplate TimePickerModal::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<TimePickerModal>("TimePickerModal", PanelFrame::Kind::Dialog,
                                                   PanelFrame::Tr("notification_time", "Time"));
    auto* modal = root->GetComponent<TimePickerModal>();
    root->FindChild("Card")->rect->SetSize({360, 420});
    auto* content = PanelFrame::Content(*root);
    // Measured from the middle of the content, the hour wheel spans -114 to -18 and the minute
    // wheel 18 to 114, which leaves 36 for the colon. All three end 20 above the button row.
    constexpr float WheelWidth = 96;
    constexpr float Gap = 18;
    const float wheelsBottom = theme::ButtonHeight + 20;
    modal->HourSlider = TimePickerSlider::Build(
        content, "HourSlider", {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {-Gap - WheelWidth, wheelsBottom}, {-Gap, 0}});
    modal->MinuteSlider = TimePickerSlider::Build(
        content, "MinuteSlider", {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {Gap, wheelsBottom}, {Gap + WheelWidth, 0}});
    PanelFrame::AddText(content, "Colon", ":", {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {-Gap, wheelsBottom}, {Gap, 0}},
                        theme::TitleSize, theme::Accent)
        ->raycastTarget = false;
    // The buttons take one half of the width each and stop 8 short of the middle, 16 apart.
    modal->CancelButton =
        PanelFrame::AddButton(content, "CancelButton", PanelFrame::Tr("cancel", "Cancel"),
                              {{0, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {-8, theme::ButtonHeight}}, false);
    modal->SaveButton = PanelFrame::AddButton(content, "SaveButton", PanelFrame::Tr("save", "Save"),
                                              {{0.5f, 0}, {1, 0}, {0.5f, 0}, {8, 0}, {0, theme::ButtonHeight}});
    return root;
  });
}

}  // namespace app
