#pragma once

#include "app/ui/app_menu.h"
#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/ui/image.h"

namespace app {

// The highlight of one bottom menu entry: its icon is lit while its page is
// the one last announced on AppMenu::onPageChange, white otherwise.
class AppMenuActiveManager : public engine::Component {
 public:
  static inline const engine::Color ActiveColor = engine::Color::Rgb(139, 219, 255);
  static inline const engine::Color PlainColor = engine::Color::Rgb(255, 255, 255);

  AppMenuItem activePanelName = AppMenuItem::Affirmations;
  engine::Image* icon = nullptr;

  void Activate();
  void Inactivate();
  void HandlePageChange(AppMenuItem name);

 protected:
  void Start() override;
};

}  // namespace app
