#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/text.h"

namespace app {

// A button showing a time of day in the AM/PM form; a tap opens the picker,
// whose choice it keeps and passes on.
class TimePickerButton : public engine::Component {
 public:
  engine::Text* text = nullptr;
  std::string currentTime = "00:00";
  engine::ObjectTemplate TimePickerModalTemplate;
  // The chosen time as "hour:minute" (OnTimeSavedEvent).
  engine::Event<std::string> onTimeChange;

  const std::string& value() const { return currentTime; }
  void SetValue(const std::string& time);

  // The picker over everything on the enclosing canvas, set to this button's time.
  void OpenTimePickerModal();

  // "7:3" as "07:03 AM", "12:00" as "12:00 PM", "0:30" as "00:30 AM", "13:05" as "01:05 PM";
  // a text that is not a time is shown as it is.
  static std::string GetTimeInAmPmFormat(const std::string& time);
  // Hour and minute of "hours:minutes", two decimal integers; none otherwise.
  static std::optional<std::pair<int, int>> ParseTime(const std::string& time);

  // A button of the given name in rect, its picker from the template.
  static TimePickerButton* Build(engine::GameObject* parent, const char* name, engine::RectTransform rect,
                                 engine::ObjectTemplate pickerTemplate);

 protected:
  void Start() override;

 private:
  void HandleTimeChange(const std::string& time);
};

}  // namespace app
