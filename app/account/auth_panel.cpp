#include "app/account/auth_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

void AuthPanel::Awake() {
  FaderPanel::Awake();
  Instance = this;
}

void AuthPanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

engine::ObjectTemplate AuthPanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<AuthPanel>("AuthPanel", PanelFrame::Kind::Sheet, PanelFrame::Tr("sign_in", "Sign in"));
  });
}

}  // namespace app
