#pragma once

#include <string>
#include <vector>

#include "voice_table.h"

namespace server {

// Mono 16-bit samples.
struct Pcm {
  int sampleRate = 0;
  std::vector<short> samples;
};

// espeak-ng in this process. The library keeps one global state, so calls take turns.
class SpeechSynth {
 public:
  // `text` is spoken as plain text: no SSML and no phoneme codes. Throws std::runtime_error.
  static Pcm Speak(const SpeakingVoice& voice, const std::string& text);
};

}  // namespace server
