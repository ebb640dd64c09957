#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_samples.h"
#include "engine/core/task.h"

namespace engine {

enum class AudioType { WAV, MPEG, OGGVORBIS };

// Sound ready to play on a channel: decoded and held in memory (short
// sounds: phrases, recordings), or streamed from its file, decoded on the
// audio thread as it plays (music).
class AudioClip {
 public:
  // Loads a clip from a "file:///" address (or a plain path) as the given
  // type; the task fails with engine::Error naming the file when it cannot
  // be read or decoded (not audio, truncated, wrong type). It decodes at
  // once, so the task is done when Load returns. A WAV clip also keeps the
  // file's own samples (samples()).
  static Task<std::shared_ptr<AudioClip>> Load(std::string address, AudioType type);
  // Opens a compressed clip (MPEG, OGG Vorbis) to stream from its file: only
  // its head is read now, so the task is done when Stream returns, and it
  // fails as Load does. The file must stay in place while the clip lives.
  // One streamed clip plays at a time (the mixer has one music stream). A
  // WAV, plain samples already, is loaded as Load does.
  static Task<std::shared_ptr<AudioClip>> Stream(std::string address, AudioType type);
  // Builds a clip from mono 16-bit samples (recordings).
  static std::shared_ptr<AudioClip> FromSamples(const std::int16_t* samples, std::size_t count, int frequency);
  // Builds a clip that plays the samples and keeps them (samples()).
  static std::shared_ptr<AudioClip> FromSamples(AudioSamples samples);

  // The samples the clip was made from or a WAV file held, at their own rate
  // and channels; empty for other clips.
  const AudioSamples& samples() const;

  double length() const;  // seconds
  int frequency() const;
  int channels() const;
  bool streamed() const;
  ~AudioClip();

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  AudioClip();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
