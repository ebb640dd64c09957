/*
 * Wraps the building of the gender dialog in a template, so callers receive a recipe for the
 * titled panel, not a finished one.
 */
#include "app/state/gender_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate GenderPanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<GenderPanel>("GenderPanel", PanelFrame::Kind::Dialog,
                                          PanelFrame::Tr("set_gender", "Set gender"));
  });
}

}  // namespace app
