#pragma once

#include "app/ui/fader.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"

namespace app {

// Base of every panel and page: hidden at creation, shown by a fade-in,
// destroyed once it has faded out. A panel is single-use.
class FaderPanel : public engine::Component {
 public:
  bool HideOnStart = true;

  static engine::GameObject* InstantiatePanel(const engine::ObjectTemplate& panelTemplate, engine::GameObject* parent) {
    return panelTemplate.Instantiate(parent);
  }
  void Show() { fader_->FadeIn(); }
  void HidePanel() { fader_->FadeOut(false); }
  void MakeActive() { fader_->MakeActive(); }
  Fader* fader() const { return fader_; }

 protected:
  void Awake() override;
  virtual void OnPanelClose() {}
  virtual void OnPanelShown() {}

 private:
  Fader* fader_ = nullptr;
};

}  // namespace app
