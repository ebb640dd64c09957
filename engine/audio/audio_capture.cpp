/*
 * Records from an SDL capture device into one float buffer that two threads share. SDL's audio
 * thread appends to it in Receive, while the caller's thread starts, stops and copies out, and
 * mutex_ guards the buffer between them. Start sets up the buffer and its limit before it opens
 * the device, and Stop leaves the recorded samples in place until the next Start.
 */
#include "engine/audio/audio_capture.h"

#include <SDL.h>

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/error.h"

namespace engine {

AudioCapture::~AudioCapture() { Stop(); }

std::vector<std::string> AudioCapture::Devices() {
  AudioSystem::Instance().Open();
  std::vector<std::string> names;
  const int count = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < count; ++i) {
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  }
  return names;
}

void AudioCapture::Start(const std::string& device, int frequency, double maxSeconds) {
  Stop();
  AudioSystem::Instance().Open();  // the audio subsystem and the chosen driver
  SDL_AudioSpec want{};
  want.freq = frequency;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &AudioCapture::Receive;
  want.userdata = this;
  SDL_AudioSpec have{};
  {
    std::lock_guard lock(mutex_);
    samples_.clear();
    // Counted in mono samples: 2 seconds at 44100 Hz make 88200. A negative length counts as zero.
    maxSamples_ = static_cast<std::size_t>(std::max(0.0, maxSeconds) * frequency);
    samples_.reserve(maxSamples_);  // the audio thread appends without allocating
    full_ = false;
  }
  // No changes allowed: SDL converts whatever the device delivers to this spec.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &have, 0);
  if (id == 0) throw Error(std::string("Cannot open the microphone: ") + SDL_GetError());
  frequency_ = have.freq;
  deviceName_ = device;
  device_ = id;
  // SDL opens a device paused, so no samples arrive before this call.
  SDL_PauseAudioDevice(device_, 0);
}

void AudioCapture::Stop() {
  if (device_ == 0) return;
  // mutex_ must not be held here: Receive takes it, so the close would wait for a callback that
  // waits for the lock.
  SDL_CloseAudioDevice(device_);  // waits for the callback to return
  device_ = 0;
}

AudioSamples AudioCapture::Samples() const {
  std::lock_guard lock(mutex_);
  AudioSamples samples;
  samples.frequency = frequency_;
  samples.data = samples_;
  return samples;
}

std::size_t AudioCapture::SampleCount() const {
  std::lock_guard lock(mutex_);
  return samples_.size();
}

void AudioCapture::Receive(void* self, std::uint8_t* stream, int length) {
  auto* capture = static_cast<AudioCapture*>(self);
  const auto* samples = reinterpret_cast<const float*>(stream);
  const std::size_t count = static_cast<std::size_t>(length) / sizeof(float);
  std::lock_guard lock(capture->mutex_);
  auto& held = capture->samples_;
  // The min keeps the unsigned subtraction from wrapping. With a limit of 1000 and 900 held, room
  // is 100, so a buffer of 1024 adds 100 and sets full_.
  const std::size_t room = capture->maxSamples_ - std::min(capture->maxSamples_, held.size());
  held.insert(held.end(), samples, samples + std::min(room, count));
  if (held.size() >= capture->maxSamples_) capture->full_ = true;
}

}  // namespace engine
