/*
 * Owns the one output device that clips and sources share. Open picks a driver, starts SDL's audio
 * and the mixer and reads back the format in use; while the device is open, further calls return
 * at once. Channel numbers are lent out by AcquireChannel and taken back by ReleaseChannel, and a
 * successful Open raises the generation so that a holder can tell when its number is stale. A tap,
 * when set, receives the mixed output on the audio thread.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/host/sdl_subsystems.h"

namespace engine {

namespace {
bool headlessRun = false;
constexpr int OutputFrequency = 44100;
// Small buffers keep the time from Play to sound short (about 12 ms at 44.1 kHz).
constexpr int OutputFramesPerBuffer = 512;
constexpr int InitialChannels = 16;
}  // namespace

AudioSystem& AudioSystem::Instance() {
  static AudioSystem instance;
  return instance;
}

void AudioSystem::SetHeadless(bool headless) { headlessRun = headless; }

bool AudioSystem::TryOpen(const char* driver) {
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  const std::lock_guard<std::mutex> subsystems(SdlSubsystemsLock());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(OutputFrequency, MIX_DEFAULT_FORMAT, 2, OutputFramesPerBuffer) != 0) {
    // SDL counts these inits, so a failed try must give its own back before another driver is
    // tried.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

void AudioSystem::Open() {
  if (open_) return;
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  bool opened = false;
  // A driver named in the environment either opens or fails, with no fallback to the dummy one.
  if (chosen && *chosen) {
    opened = TryOpen(nullptr);
  } else if (headlessRun || Time::CurrentMode() == Time::Mode::Virtual) {
    opened = TryOpen("dummy");
  } else {
    opened = TryOpen(nullptr) || TryOpen("dummy");
  }
  if (!opened) throw Error(std::string("Cannot open the audio device: ") + SDL_GetError());
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);

  Uint16 format = 0;
  // The device may run at another rate or channel count than asked for, and clips are converted to
  // what is reported here.
  Mix_QuerySpec(&frequency_, &format, &channels_);
  if (format != AUDIO_S16SYS) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw Error("The audio device does not take 16-bit samples");
  }
  driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  channelsInUse_.assign(InitialChannels, false);
  Mix_AllocateChannels(InitialChannels);
  Mix_SetPostMix(&AudioSystem::PostMix, this);
  open_ = true;
  ++generation_;
  Log::Info("Audio: " + driver_ + " driver, " + std::to_string(frequency_) + " Hz, " + std::to_string(channels_) +
            " channels");
}

void AudioSystem::Close() {
  if (!open_) return;
  // The tap and the sources' effects are detached before the device goes, so the audio thread
  // stops reading them first.
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  musicOwner_ = nullptr;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
  channelsInUse_.clear();
}

int AudioSystem::AcquireChannel() {
  Open();
  for (std::size_t i = 0; i < channelsInUse_.size(); ++i) {
    if (!channelsInUse_[i]) {
      channelsInUse_[i] = true;
      return static_cast<int>(i);
    }
  }
  // All channels are taken: with 16 in use the table grows to 32 and channel 16 is returned.
  // Existing numbers stay valid.
  const int channel = static_cast<int>(channelsInUse_.size());
  channelsInUse_.resize(channelsInUse_.size() * 2, false);
  Mix_AllocateChannels(static_cast<int>(channelsInUse_.size()));
  channelsInUse_[channel] = true;
  return channel;
}

void AudioSystem::ReleaseChannel(int channel) {
  if (!open_ || channel < 0 || channel >= static_cast<int>(channelsInUse_.size())) return;
  Mix_HaltChannel(channel);
  // Also removes an effect that was registered on a channel that never started.
  Mix_UnregisterAllEffects(channel);
  channelsInUse_[channel] = false;
}

void AudioSystem::SetOutputTap(OutputTap tap) {
  // PostMix calls the tap under this lock, so once SetOutputTap returns the former tap is no
  // longer running. A slow tap holds up the sound.
  std::lock_guard lock(tapMutex_);
  tap_ = std::move(tap);
}

void AudioSystem::PostMix(void* self, std::uint8_t* stream, int length) {
  auto* system = static_cast<AudioSystem*>(self);
  std::lock_guard lock(system->tapMutex_);
  // Passes the number of 16-bit values, not frames: 2048 bytes are 1024 values, or 512 stereo
  // frames.
  if (system->tap_) system->tap_(reinterpret_cast<const std::int16_t*>(stream), static_cast<std::size_t>(length) / 2);
}

}  // namespace engine
