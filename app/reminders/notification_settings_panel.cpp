#include "app/reminders/notification_settings_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

void NotificationSettingsPanel::Awake() {
  FaderPanel::Awake();
  Instance = this;
}

void NotificationSettingsPanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

engine::ObjectTemplate NotificationSettingsPanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<NotificationSettingsPanel>(
        "NotificationSettingsPanel", PanelFrame::Kind::Sheet,
        PanelFrame::Tr("notification_panel_settings_title", "Reminders"));
  });
}

}  // namespace app
