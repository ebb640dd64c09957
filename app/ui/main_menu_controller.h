#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"

namespace app {

// The side menu: shortcuts to the settings, the about panel, the advice
// assistant and the rating panel, bound when it is first enabled. Any
// button may be missing; the about entry is shown once the menu starts.
class MainMenuController : public engine::Component {
 public:
  engine::Button* SettingsButton = nullptr;
  engine::Button* AboutAppButton = nullptr;
  engine::Button* AssistantButton = nullptr;
  engine::Button* RateUsButton = nullptr;
  engine::GameObject* AboutApp = nullptr;

  // The menu's look over the area given: a round menu button at the top
  // right that opens a drawer of the shortcuts over a dimmed backdrop. The
  // drawer fades, closes on the back key, on the backdrop and once a
  // shortcut is chosen.
  static MainMenuController* Build(engine::GameObject& area);

 protected:
  void Start() override;
};

}  // namespace app
