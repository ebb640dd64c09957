#include "app/account/settings.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate Settings::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<Settings>("Settings", PanelFrame::Kind::Sheet, PanelFrame::Tr("settings", "Settings"));
  });
}

}  // namespace app
