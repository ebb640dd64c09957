#pragma once

#include <string>

#include "app/reminders/time_picker_slider.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"

namespace app {

// The picker dialog: an hour wheel and a minute wheel, save and cancel.
class TimePickerModal : public FaderPanel {
 public:
  int hour = 0;
  int minute = 0;
  TimePickerSlider* HourSlider = nullptr;
  TimePickerSlider* MinuteSlider = nullptr;
  engine::Button* SaveButton = nullptr;
  engine::Button* CancelButton = nullptr;
  // The chosen time as "hour:minute" (TimeSelectedEvent).
  engine::Event<std::string> onTimeChange;

  // "hours:minutes"; a text that does not read as a time starts the wheels at 0:00.
  void SetCurrentTime(const std::string& time);
  // Raises the chosen time without leading zeros ("9:5") and hides the picker.
  void Save();

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;
};

}  // namespace app
