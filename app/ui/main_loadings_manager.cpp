#include "app/ui/main_loadings_manager.h"

#include "app/ui/overlay_host.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"

namespace app {

void MainLoadingsManager::Awake() { Instance = this; }

void MainLoadingsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

engine::GameObject* MainLoadingsManager::PanelParent() const {
  if (OverlayHost::Instance) return OverlayHost::Instance->OverlayLayer();
  return panelsParent ? panelsParent : gameObject();
}

LoadingPanel* MainLoadingsManager::GetPanelInstance() {
  if (auto* panel = panelInstance.Get()) return panel;
  auto* object = FaderPanel::InstantiatePanel(PanelTemplate, PanelParent());
  auto* panel = object->GetComponent<LoadingPanel>();
  if (!panel) {
    engine::Log::Error("The loading panel template has no LoadingPanel");
    engine::GameObject::Destroy(object);
  }
  panelInstance = panel;
  return panel;
}

void MainLoadingsManager::ShowLoading(const std::string& mode, const std::optional<std::string>& text,
                                      std::function<void()> action) {
  if (auto* panel = GetPanelInstance()) panel->ShowLoading(mode, text, std::move(action));
}

void MainLoadingsManager::SetProgress(float progress) {
  if (auto* panel = GetPanelInstance()) panel->SetProgress(progress);
}

void MainLoadingsManager::SetText(const std::string& text) {
  if (auto* panel = GetPanelInstance()) panel->SetText(text);
}

void MainLoadingsManager::HidePanel() {
  auto* panel = panelInstance.Get();
  panelInstance = {};
  if (!panel) return;
  // A panel that was never shown, or not yet seen (a download done within the
  // frame it appeared), cannot fade out: a fade from opacity 0 would leave it in
  // place, transparent and taking every touch. It goes at once.
  if (panel->gameObject()->ActiveSelf() && engine::CanvasGroup::EffectiveAlpha(panel->gameObject()) > 0) {
    panel->HidePanel();
  } else {
    engine::GameObject::Destroy(panel->gameObject());
  }
}

}  // namespace app
