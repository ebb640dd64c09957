#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

// A decoded clip holds its samples in the output device's format
// (interleaved 16-bit), so a source copies them straight into the mix; a
// streamed one holds the mixer's music stream on its file instead.
struct AudioClip::Impl {
  std::vector<std::uint8_t> pcm;
  int frequency = 0;
  int channels = 0;
  Mix_Music* music = nullptr;
  double musicLength = 0;  // seconds
  AudioSamples source;
  int BytesPerFrame() const { return channels * 2; }
  ~Impl();
};

}  // namespace engine
