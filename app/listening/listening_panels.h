#pragma once

#include <vector>

#include "app/content/content_records.h"

namespace app {

class PlayPhrasesPanel;
class VoiceSelector;

// The listening panels that the listening goes on to drive once they are
// built. The panel manager above builds them from its templates; set while
// it lives.
class ListeningPanels {
 public:
  static inline ListeningPanels* Instance = nullptr;

  virtual PlayPhrasesPanel* ShowPlayPhrasesPanel() = 0;
  virtual VoiceSelector* ShowVoicesSelector(const std::vector<Voice>& voices, bool withMyOwnVoice) = 0;

 protected:
  ~ListeningPanels() = default;
};

}  // namespace app
