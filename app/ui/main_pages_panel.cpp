/*
 * Looks up the fader once at start and passes visibility events to it; without a fader, Show and
 * Hide do nothing.
 */
#include "app/ui/main_pages_panel.h"

#include "app/ui/overlay_host.h"

namespace app {

void MainPagesPanel::Start() {
  fader_ = GetComponent<Fader>();
  Subscribe(OverlayHost::OnSetMainPagesVisible, [this](bool visible) {
    if (visible) {
      Show();
    } else {
      Hide();
    }
  });
}

void MainPagesPanel::Show() {
  if (fader_) fader_->FadeIn();
}

void MainPagesPanel::Hide() {
  if (fader_) fader_->FadeOut(false);
}

}  // namespace app
