#pragma once

#include <string>

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"

namespace app {

// Asks for the user's gender, so that phrases fit; a choice is stored and
// saved at once and closes the panel. Only "male" and "female" are offered
// here; "neutral" comes from the questionnaire.
class GenderPanel : public FaderPanel {
 public:
  static constexpr const char* Male = "male";
  static constexpr const char* Female = "female";

  engine::Button* maleButton = nullptr;
  engine::Button* femaleButton = nullptr;

  // Raised with the chosen gender after it is stored.
  static inline engine::Event<std::string> OnGenderChanged;

  void HandleGenderChange(const std::string& gender);

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;

 private:
  bool chosen = false;
};

}  // namespace app
