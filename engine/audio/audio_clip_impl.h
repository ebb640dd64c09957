#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

// Samples held in the output device's format (interleaved 16-bit), so a
// source copies them straight into the mix.
struct AudioClip::Impl {
  std::vector<std::uint8_t> pcm;
  int frequency = 0;
  int channels = 0;
  int BytesPerFrame() const { return channels * 2; }
};

}  // namespace engine
