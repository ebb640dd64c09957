#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"

namespace app {

// The main pages, one per entry of the bottom menu.
enum class AppMenuItem { Affirmations = 0, Mentor = 1, Music = 2, Articles = 3, Profile = 4 };

// The bottom menu of the main scene. When first enabled it opens the main
// page, then each button opens its page through the panel manager. Pages
// announce themselves on onPageChange when they start, so the highlight
// follows every way into a page.
class AppMenu : public engine::Component {
 public:
  static inline engine::Event<AppMenuItem> onPageChange;

  engine::Button* Affirmations = nullptr;
  engine::Button* Mentor = nullptr;
  engine::Button* Music = nullptr;
  engine::Button* Articles = nullptr;
  engine::Button* Profile = nullptr;

  // The menu's look in the band at the bottom of the main scene: a bar with
  // an entry of icon and label per page, the menu on the band.
  static AppMenu* Build(engine::GameObject& band);

 protected:
  void Start() override;
};

}  // namespace app
