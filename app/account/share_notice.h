#pragma once

#include <string>

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/text.h"

namespace app {

// A short notice near the bottom of the screen that goes by itself: what a
// share did on the desktop.
class ShareNotice : public FaderPanel {
 public:
  static constexpr double ShownSeconds = 3;

  engine::Text* text = nullptr;

  void ShowNotice(const std::string& notice);

  static engine::ObjectTemplate Template();

 protected:
  void OnPanelShown() override;

 private:
  engine::Routine HideLater();
};

}  // namespace app
