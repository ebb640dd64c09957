#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {

// The loading overlay of long downloads: a message, a spinner ("bar" mode)
// or a progress bar (any other mode), and a cancel button when there is
// something to cancel.
class LoadingPanel : public FaderPanel {
 public:
  static constexpr const char* BarMode = "bar";
  static constexpr const char* ProgressMode = "progress";

  engine::Text* PanelText = nullptr;
  engine::GameObject* LoadingBar = nullptr;
  engine::GameObject* LoadingProgress = nullptr;
  engine::Image* Progress = nullptr;
  engine::Button* CancelButton = nullptr;
  std::function<void()> OnCancelClickAction;

  // A missing or empty text shows the "loading_audio" translation.
  void ShowLoading(const std::string& mode = "", const std::optional<std::string>& text = std::nullopt,
                   std::function<void()> action = nullptr);
  void SetMode(const std::string& mode);
  // Above 0 switches to the progress bar; the fill follows the value (0 to 1).
  void SetProgress(float progress);
  void SetText(const std::string& text);

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;
  void OnDestroy() override;
};

}  // namespace app
