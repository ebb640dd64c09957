#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// The one playback device, opened lazily on first use and shared by every
// AudioSource. SDL_AUDIODRIVER is honoured when set; otherwise a headless run
// (SetHeadless, or frame time in virtual mode), or a machine with no sound
// device, plays through SDL's "dummy" driver, which mixes in real time but
// sends nothing anywhere.
class AudioSystem {
 public:
  // Called on the audio thread with each mixed buffer of interleaved 16-bit
  // samples as it goes to the device.
  using OutputTap = std::function<void(const std::int16_t* samples, std::size_t count)>;

  static AudioSystem& Instance();

  // Throws engine::Error when no driver, not even "dummy", can be opened.
  void Open();
  bool IsOpen() const { return open_; }
  // Releases the device (the disk driver flushes its file); the next use opens it again.
  void Close();

  // Before the first Open: use "dummy" when SDL_AUDIODRIVER is not set.
  static void SetHeadless(bool headless);

  int Frequency() const { return frequency_; }
  int Channels() const { return channels_; }
  int BytesPerFrame() const { return channels_ * 2; }
  const std::string& DriverName() const { return driver_; }

  // A mixer channel of its own for one source, until released. Channels
  // belong to one opening of the device: Generation tells which.
  int AcquireChannel();
  void ReleaseChannel(int channel);
  int Generation() const { return generation_; }

  void SetOutputTap(OutputTap tap);

  // The mixer has one music stream, for streamed clips: the source playing on
  // it, or none. A source that starts a streamed clip takes it over.
  const void* MusicOwner() const { return musicOwner_; }
  void SetMusicOwner(const void* owner) { musicOwner_ = owner; }

 private:
  AudioSystem() = default;
  bool TryOpen(const char* driver);
  static void PostMix(void* self, std::uint8_t* stream, int length);

  bool open_ = false;
  int generation_ = 0;
  int frequency_ = 0;
  int channels_ = 0;
  std::string driver_;
  std::vector<bool> channelsInUse_;
  std::mutex tapMutex_;
  OutputTap tap_;
  const void* musicOwner_ = nullptr;
};

}  // namespace engine
