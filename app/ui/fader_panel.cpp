#include "app/ui/fader_panel.h"

namespace app {

Fader* FaderPanel::RequireFader() {
  if (!panelFader) panelFader = GetComponent<Fader>();
  if (!panelFader) panelFader = gameObject()->AddComponent<Fader>();
  return panelFader;
}

void FaderPanel::Awake() {
  auto* fader = RequireFader();
  // Hidden while the fader still has its default callbacks, so this first
  // hiding neither notifies nor destroys anything.
  if (HideOnStart) fader->HideForce(false);
  fader->OnFadeInFinished = [this] { OnPanelShown(); };
  fader->OnFadeOutStarted = [this] { OnPanelClose(); };
  fader->OnFadeOutFinished = [this] { engine::GameObject::Destroy(gameObject()); };
  fader->OnBackKey = [this] { HidePanel(); };
}

void FaderPanel::Show() { RequireFader()->FadeIn(); }
void FaderPanel::HidePanel() {
  auto* fader = RequireFader();
  // Closed before its fade-in has shown anything: a fade-out from transparent
  // would leave the panel alive over the screen, unseen but taking presses.
  if (gameObject()->ActiveSelf() && fader->uiElement()->alpha <= 0) {
    fader->HideForce(false);
    return;
  }
  fader->FadeOut(false);
}
void FaderPanel::MakeActive() { RequireFader()->MakeActive(); }

}  // namespace app
