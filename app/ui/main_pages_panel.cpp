#include "app/ui/main_pages_panel.h"

#include "app/ui/panels_wrapper.h"

namespace app {

void MainPagesPanel::Start() {
  fader_ = GetComponent<Fader>();
  Subscribe(PanelsWrapper::OnSetMainPagesVisible, [this](bool visible) {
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
