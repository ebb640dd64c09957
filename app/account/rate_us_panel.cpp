#include "app/account/rate_us_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate RateUsPanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<RateUsPanel>("RateUsPanel", PanelFrame::Kind::Dialog,
                                          PanelFrame::Tr("rate_us", "Rate us"));
  });
}

}  // namespace app
