#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/ui/loading_panel.h"
#include "app/ui/panel_ref.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"

namespace app {

// Owns the one loading overlay of the main scene. The overlay is created on
// first use and lives until HidePanel; the next use creates a fresh one.
class MainLoadingsManager : public engine::Component {
 public:
  static inline MainLoadingsManager* Instance = nullptr;

  engine::ObjectTemplate PanelTemplate = LoadingPanel::Template();
  // Where the overlay goes when the scene has no panel manager.
  engine::GameObject* panelsParent = nullptr;

  void ShowLoading(const std::string& mode = "", const std::optional<std::string>& text = std::nullopt,
                   std::function<void()> action = nullptr);
  void SetProgress(float progress);
  void SetText(const std::string& text);
  void HidePanel();
  LoadingPanel* GetPanelInstance();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::GameObject* PanelParent() const;
  // Reads as none once the panel is gone, also when something else closed it.
  PanelRef<LoadingPanel> panelInstance;
};

}  // namespace app
