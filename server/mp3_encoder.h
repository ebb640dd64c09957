#pragma once

#include <string>

#include "speech_synth.h"

namespace server {

// libmp3lame, set as the sample voice packs are encoded: mono, constant 32 kbit/s.
class Mp3Encoder {
 public:
  // The whole MP3 file. Throws std::runtime_error.
  static std::string Encode(const Pcm& pcm);
};

}  // namespace server
