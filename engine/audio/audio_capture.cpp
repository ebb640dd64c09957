#include "engine/audio/audio_capture.h"

#include <SDL.h>

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/error.h"

namespace engine {

AudioCapture::~AudioCapture() { Stop(); }

void AudioCapture::Start(int frequency, double maxSeconds) {
  Stop();
  AudioSystem::Instance().Open();  // the audio subsystem and the chosen driver
  SDL_AudioSpec want{};
  want.freq = frequency;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &AudioCapture::Receive;
  want.userdata = this;
  SDL_AudioSpec have{};
  {
    std::lock_guard lock(mutex_);
    samples_.clear();
  }
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) throw Error(std::string("Cannot open the microphone: ") + SDL_GetError());
  frequency_ = have.freq;
  maxSamples_ = static_cast<std::size_t>(std::max(0.0, maxSeconds) * have.freq);
  device_ = device;
  SDL_PauseAudioDevice(device_, 0);
}

void AudioCapture::Stop() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for the callback to return
  device_ = 0;
}

std::vector<std::int16_t> AudioCapture::Samples() const {
  std::lock_guard lock(mutex_);
  return samples_;
}

std::size_t AudioCapture::SampleCount() const {
  std::lock_guard lock(mutex_);
  return samples_.size();
}

void AudioCapture::Receive(void* self, std::uint8_t* stream, int length) {
  auto* capture = static_cast<AudioCapture*>(self);
  const auto* samples = reinterpret_cast<const std::int16_t*>(stream);
  std::lock_guard lock(capture->mutex_);
  const std::size_t room = capture->maxSamples_ - std::min(capture->maxSamples_, capture->samples_.size());
  const std::size_t count = std::min(room, static_cast<std::size_t>(length) / 2);
  capture->samples_.insert(capture->samples_.end(), samples, samples + count);
}

}  // namespace engine
