/*
 * Describes the timer panel as a dialog-kind panel frame, built by the function given to the
 * template.
 */
#include "app/audio/timer_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

engine::ObjectTemplate TimerPanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<TimerPanel>("TimerPanel", PanelFrame::Kind::Dialog, PanelFrame::Tr("timer", "Timer"));
  });
}

}  // namespace app
