#pragma once

#include <string>
#include <vector>

namespace server {

// An application voice as espeak-ng speaks it: the narrators of the sample voice packs, with the
// same espeak-ng voice (language and sex), speed and pitch, so own phrases sound like the packs.
struct SpeakingVoice {
  std::string id;
  std::string language;
  std::string espeakVoice;
  int wordsPerMinute = 0;
  int pitch = 0;
};

class VoiceTable {
 public:
  // Ids are the voice list's: language, "_" and the narrator's imageType ("en_allison").
  static const std::vector<SpeakingVoice>& All();
  // Nullptr for a voice the server cannot speak.
  static const SpeakingVoice* Find(const std::string& id);
};

}  // namespace server
