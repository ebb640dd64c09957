#pragma once

#include <vector>

#include "app/startup/content_records.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The choice of a category's voice.
class VoiceSelector : public FaderPanel {
 public:
  // The voices offered, in order, the own voice first when it was added.
  std::vector<Voice> voices;
  bool withMyOwnVoice = false;

  void AddMyOwnVoiceButton() { withMyOwnVoice = true; }
  void BuildVoicesList(const std::vector<Voice>& list) { voices.insert(voices.end(), list.begin(), list.end()); }

  static engine::ObjectTemplate Template();
};

}  // namespace app
