#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Records mono 16-bit samples from the default capture device (the
// microphone). With SDL's dummy driver it records silence; where no capture
// device can be opened, Start fails with engine::Error.
class AudioCapture {
 public:
  AudioCapture() = default;
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // Clears what was recorded and starts recording; keeps at most maxSeconds.
  void Start(int frequency = 44100, double maxSeconds = 300);
  void Stop();
  bool IsRecording() const { return device_ != 0; }
  // The rate the device records at (it may differ from the one asked for).
  int frequency() const { return frequency_; }
  std::vector<std::int16_t> Samples() const;
  std::size_t SampleCount() const;

 private:
  static void Receive(void* self, std::uint8_t* stream, int length);

  std::uint32_t device_ = 0;
  int frequency_ = 0;
  std::size_t maxSamples_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::int16_t> samples_;
};

}  // namespace engine
