#pragma once

#include <memory>

#include "app/ui/fader.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"

namespace app {

// Base of every panel and page: hidden at creation, shown by a fade-in,
// destroyed once it has faded out. A panel is single-use.
class FaderPanel : public engine::Component {
 public:
  bool HideOnStart = true;

  // A copy of the template as the last child of parent, so it is drawn above its siblings.
  static engine::GameObject* InstantiatePanel(const engine::ObjectTemplate& panelTemplate, engine::GameObject* parent) {
    return panelTemplate.Instantiate(parent);
  }
  void Show();
  void HidePanel();
  void MakeActive();
  Fader* fader() const { return panelFader; }

  // Expires when the panel is deleted, so holders can tell a gone panel from a live one.
  std::weak_ptr<const void> LifeToken() const { return lifeToken; }

 protected:
  // The creation step; subclasses that extend it call this first.
  void Awake() override;
  virtual void OnPanelClose() {}
  virtual void OnPanelShown() {}

 private:
  Fader* RequireFader();

  Fader* panelFader = nullptr;
  std::shared_ptr<const void> lifeToken = std::make_shared<char>();
};

}  // namespace app
