/*
 * Recolours one menu icon on each page announcement: plain first, then active if the page is its
 * own, so entries need no knowledge of each other.
 */
#include "app/ui/app_menu_active_manager.h"

namespace app {

void AppMenuActiveManager::Start() {
  Subscribe(AppMenu::onPageChange, [this](AppMenuItem name) { HandlePageChange(name); });
}

void AppMenuActiveManager::Activate() {
  if (icon) icon->color = ActiveColor;
}

void AppMenuActiveManager::Inactivate() {
  if (icon) icon->color = PlainColor;
}

void AppMenuActiveManager::HandlePageChange(AppMenuItem name) {
  Inactivate();
  if (name == activePanelName) Activate();
}

}  // namespace app
