#pragma once

#include <string>

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {

// A message with a header, a text and an OK button that closes it; a danger
// message turns the button and the icon red.
class MessagePopup : public FaderPanel {
 public:
  engine::Text* header = nullptr;
  engine::Text* text = nullptr;
  engine::Button* okButton = nullptr;
  engine::Image* icon = nullptr;

  void SetData(const std::string& headerText, const std::string& messageText, bool isDanger);

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;
};

}  // namespace app
