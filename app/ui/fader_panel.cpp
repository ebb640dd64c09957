#include "app/ui/fader_panel.h"

namespace app {

void FaderPanel::Awake() {
  fader_ = GetComponent<Fader>();
  if (!fader_) fader_ = gameObject()->AddComponent<Fader>();
  // Hidden while the fader still has its default callbacks, so this first
  // hiding neither notifies nor destroys anything.
  if (HideOnStart) fader_->HideForce(false);
  fader_->OnFadeInFinished = [this] { OnPanelShown(); };
  fader_->OnFadeOutStarted = [this] { OnPanelClose(); };
  fader_->OnFadeOutFinished = [this] { engine::GameObject::Destroy(gameObject()); };
}

}  // namespace app
