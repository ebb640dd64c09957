#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace app {

// Own-voice takes as 16-bit PCM WAV files.
class SavWav {
 public:
  static constexpr std::size_t HeaderSize = 44;

  // Writes the clip's samples to filepath (".wav" appended when it does not
  // end so, in any case) through a temporary file renamed into place, the
  // folder created when missing. Throws engine::Error.
  static void Save(std::string filepath, const engine::AudioClip& clip);
  // The clip without its leading and trailing samples whose magnitude is not
  // above min, at the clip's channels and rate; an empty clip when none is.
  static std::shared_ptr<engine::AudioClip> TrimSilence(const engine::AudioClip& clip, float min);
  // A float sample as 16 bits: × 32767, truncated toward zero, after it is
  // clamped to [-1, 1] (beyond it the integer would wrap to the other sign).
  static std::int16_t ToPcm16(float sample);
  // The whole file: the header, then the samples.
  static std::string Encode(const engine::AudioSamples& samples);
};

}  // namespace app
