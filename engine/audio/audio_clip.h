#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/task.h"

namespace engine {

enum class AudioType { WAV, MPEG, OGGVORBIS };

// Decoded sound held in memory, ready to play on a channel.
class AudioClip {
 public:
  // Loads a clip from a "file:///" address (or a plain path) as the given
  // type; the task fails with engine::Error naming the file when it cannot
  // be read or decoded (not audio, truncated, wrong type). It decodes at
  // once, so the task is done when Load returns.
  static Task<std::shared_ptr<AudioClip>> Load(std::string address, AudioType type);
  // Builds a clip from mono 16-bit samples (recordings).
  static std::shared_ptr<AudioClip> FromSamples(const std::int16_t* samples, std::size_t count, int frequency);

  double length() const;  // seconds
  int frequency() const;
  int channels() const;
  ~AudioClip();

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  AudioClip();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
