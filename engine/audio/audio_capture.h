#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_samples.h"

namespace engine {

// Records mono float samples from a capture device (a microphone) at the rate
// asked for; SDL converts when the device runs at another. With SDL's dummy
// driver it records silence, with its disk driver it reads the raw file named
// by SDL_DISKAUDIOFILEIN; where no capture device can be opened, Start fails
// with engine::Error.
class AudioCapture {
 public:
  AudioCapture() = default;
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // The capture devices' names, in the system's order.
  static std::vector<std::string> Devices();

  // Clears what was recorded and records from the named device (the empty
  // name: the system's default). Recording ends by itself once maxSeconds
  // are held.
  void Start(const std::string& device = {}, int frequency = 44100, double maxSeconds = 300);
  void Stop();
  // False once the take has filled its length, even before Stop.
  bool IsRecording() const { return device_ != 0 && !full_; }
  const std::string& device() const { return deviceName_; }
  int frequency() const { return frequency_; }
  // What was recorded so far.
  AudioSamples Samples() const;
  std::size_t SampleCount() const;

 private:
  static void Receive(void* self, std::uint8_t* stream, int length);

  std::uint32_t device_ = 0;
  std::string deviceName_;
  int frequency_ = 0;
  std::size_t maxSamples_ = 0;
  std::atomic<bool> full_ = false;
  mutable std::mutex mutex_;
  std::vector<float> samples_;
};

}  // namespace engine
