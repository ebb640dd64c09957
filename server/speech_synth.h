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

// The espeak-ng program, run for each phrase without a shell, the text given on its standard input
// and never in its command line. A process of its own per phrase speaks a text exactly as the
// sample packs were recorded: the library in one process carries state from one text to the next.
class SpeechSynth {
 public:
  // `text` is spoken as plain text: no SSML and no phoneme codes. Throws std::runtime_error.
  static Pcm Speak(const SpeakingVoice& voice, const std::string& text);
};

}  // namespace server
