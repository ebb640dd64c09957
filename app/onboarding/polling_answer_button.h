#pragma once

#include <string>

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/text.h"

namespace app {

class PollingQuestion;

// One answer of a question card: a button that fades in. Its value is the answer's key, shown as
// the key's translation (the key itself without one); a tap raises WelcomePolling.OnAnswerSelected
// when its card takes the answer.
class PollingAnswerButton : public FaderPanel {
 public:
  static constexpr float Height = 58;

  engine::Text* title = nullptr;

  const std::string& value() const { return answerValue; }
  void SetValue(const std::string& key);

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;

 private:
  PollingQuestion* Card() const;

  std::string answerValue;
};

}  // namespace app
