#include "app/onboarding/welcome_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

void WelcomePanel::ShowPollingOnly() {
  pollingOnly = true;
  Show();
}

engine::ObjectTemplate WelcomePanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<WelcomePanel>("WelcomePanel", PanelFrame::Kind::Sheet,
                                           PanelFrame::Tr("welcome_to", "Welcome to Orvessa"));
  });
}

}  // namespace app
