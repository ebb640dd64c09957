#pragma once

#include <string>

#include "app/reminders/intent_data.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// Shares the text that came with a reminder as a picture of the screen.
class ShareMessagePanel : public FaderPanel {
 public:
  IntentData intentData;
  engine::Text* text = nullptr;
  engine::Button* ShareButton = nullptr;
  engine::Button* CloseButton = nullptr;

  // Keeps the data, shows its text and opens the panel.
  void ShowPanel(const IntentData& data);
  // The picture of the screen as this frame draws it, without the panel's
  // buttons, saved as "shared img.png" in the cache and shared with the text.
  engine::Routine TakeScreenshotAndShare();

  // Where the picture is written before it is shared.
  static std::string SharedImagePath();

  static engine::ObjectTemplate Template();

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void SetButtonsVisible(bool visible);
};

}  // namespace app
