#pragma once

#include <string>

#include "app/content/content_records.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class PsychologistListeningPanel;
class PsychologyImage;
class VoiceBlock;
class VoiceSelector;

// A talk before it is heard: its picture, description, length and voice,
// with the start button that opens the talk's listening panel.
class PsychologistInfoPanel : public FaderPanel {
 public:
  engine::Text* title = nullptr;
  engine::Text* description = nullptr;
  engine::Text* session = nullptr;
  PsychologyImage* image = nullptr;
  engine::Button* startButton = nullptr;
  VoiceBlock* voiceBlock = nullptr;
  engine::ObjectTemplate listeningPanelTemplate;
  Category currentCategory;

  void SetInfo(const Category& category);
  // The voice choice of the talk, without the own voice; none without a panel manager.
  VoiceSelector* OpenVoiceChoice();
  // Opens the talk's listening panel in the page area, reports the start and closes this panel.
  PsychologistListeningPanel* StartListening();

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;

 private:
  void ShowVoice(const std::string& voiceId);
};

}  // namespace app
