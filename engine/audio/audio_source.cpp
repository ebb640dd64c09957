/*
 * Plays one clip at a time for a component, by one of two routes. A decoded clip gets a mixer
 * channel of the source's own, where FillFromClip copies samples on the audio thread; a streamed
 * clip goes to the mixer's single music stream, whose current user AudioSystem records. The main
 * and audio threads share the Playback object under its mutex, and it must outlive the effect that
 * points to it. A set `streaming` marks the music route for the other methods, so Play clears it
 * before it uses a channel. Update notices that a clip has ended and calls Stop.
 */
#include "engine/audio/audio_source.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/audio/audio_clip_impl.h"
#include "engine/audio/audio_system.h"
#include "engine/core/error.h"
#include "engine/core/log.h"

namespace engine {

// What the audio thread reads while the channel plays. The channel itself
// plays endless silence; an effect on it writes the clip from our own
// position, which gives exact play positions, seeking and looping that
// SDL_mixer's chunks do not offer.
struct AudioSource::Playback {
  std::mutex mutex;
  std::shared_ptr<AudioClip> clip;
  std::size_t position = 0;  // bytes into the clip's samples
  bool loop = false;
  bool finished = false;
};

namespace {

std::uint8_t silence[4096] = {};
Mix_Chunk* SilentChunk() {
  // The chunk points at the static array without copying it, and all sources share it. It is first
  // made in Play after a channel was acquired, because the mixer must be open by then.
  static Mix_Chunk* chunk = Mix_QuickLoad_RAW(silence, sizeof(silence));
  return chunk;
}

void FillFromClip(int /*channel*/, void* stream, int length, void* data) {
  auto* playback = static_cast<AudioSource::Playback*>(data);
  auto* out = static_cast<std::uint8_t*>(stream);
  std::size_t wanted = static_cast<std::size_t>(length);
  std::lock_guard lock(playback->mutex);
  const auto& pcm = playback->clip->impl()->pcm;
  // With 1000 bytes of samples, position 900 and 400 wanted, a looping clip copies 100, wraps to 0
  // and copies 300 more. One that does not loop copies 100, sets finished and leaves 300 bytes to
  // be filled with silence.
  while (wanted > 0 && !playback->finished) {
    if (playback->position >= pcm.size()) {
      if (!playback->loop || pcm.empty()) {
        playback->finished = true;
        break;
      }
      playback->position = 0;
    }
    const std::size_t n = std::min(wanted, pcm.size() - playback->position);
    std::memcpy(out, pcm.data() + playback->position, n);
    playback->position += n;
    out += n;
    wanted -= n;
  }
  std::memset(out, 0, wanted);
}

}  // namespace

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() { Release(); }

bool AudioSource::OwnsMusic() const { return streaming && AudioSystem::Instance().MusicOwner() == this; }

void AudioSource::HaltMusic() {
  // Without this check, a source that had lost the music stream would silence the one that took it
  // over.
  if (OwnsMusic()) {
    Mix_HaltMusic();
    AudioSystem::Instance().SetMusicOwner(nullptr);
  }
  streaming.reset();
}

void AudioSource::Release() {
  HaltMusic();
  // A channel number from an earlier generation may belong to another source by now, so only a
  // matching one is handed back. The playback is freed last, once nothing plays from it.
  auto& system = AudioSystem::Instance();
  // Halting removes the effect, so the audio thread no longer reads the playback.
  if (channel >= 0 && generation == system.Generation()) system.ReleaseChannel(channel);
  channel = -1;
  active = false;
  paused = false;
  playback.reset();
}

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
  if (!clip) {
    Log::Warning("AudioSource on " + (gameObject() ? gameObject()->Name() : std::string("?")) + ": no clip to play");
    return;
  }
  if (clip->streamed()) {
    PlayStreamed();
    return;
  }
  HaltMusic();
  auto& system = AudioSystem::Instance();
  // The device was closed or reopened since the last Play, so the channel number is stale and a
  // new one is acquired.
  if (channel >= 0 && (!system.IsOpen() || generation != system.Generation())) Release();
  try {
    if (channel < 0) {
      channel = system.AcquireChannel();
      generation = system.Generation();
    }
  } catch (const Error& e) {
    Log::Error(e.what());
    return;
  }
  // Ends the former effect before the playback is filled again, so that two copies of FillFromClip
  // never advance one position. It must run without the playback's mutex, for the reason given in
  // Update.
  Mix_HaltChannel(channel);
  if (!playback) playback = std::make_unique<Playback>();
  const int frame = clip->impl()->BytesPerFrame();
  {
    std::lock_guard lock(playback->mutex);
    playback->clip = clip;
    playback->loop = loop;
    playback->finished = false;
    // Rounded to a whole frame so that left and right stay in place: 1.5 seconds at 44100 Hz is
    // frame 66150, or byte 264600 in stereo.
    const auto startFrame = static_cast<std::size_t>(std::llround(startTime * clip->frequency()));
    playback->position = std::min(startFrame * frame, clip->impl()->pcm.size());
  }
  startTime = 0;
  ApplyVolume();
  // The effect goes on first, so the very first buffer mixed already holds the clip.
  if (Mix_RegisterEffect(channel, &FillFromClip, nullptr, playback.get()) == 0 ||
      Mix_PlayChannel(channel, SilentChunk(), -1) < 0) {
    Log::Error(std::string("Cannot play audio: ") + Mix_GetError());
    Mix_HaltChannel(channel);
    Mix_UnregisterAllEffects(channel);
    return;
  }
  active = true;
  paused = false;
}

// The stream decodes on the audio thread as it plays; the main thread only starts it.
void AudioSource::PlayStreamed() {
  auto& system = AudioSystem::Instance();
  // The channel falls silent but stays reserved for a later decoded clip.
  if (channel >= 0) Mix_HaltChannel(channel);
  const double start = startTime;
  startTime = 0;
  if (Mix_FadeInMusicPos(clip->impl()->music, loop ? -1 : 1, 0, start) < 0) {
    Log::Error(std::string("Cannot play audio: ") + Mix_GetError());
    HaltMusic();
    active = false;
    return;
  }
  // Kept while it plays: the stream goes with the last reference to its clip.
  streaming = clip;
  // The former owner is not told: its OwnsMusic turns false, and its next Update stops it.
  system.SetMusicOwner(this);
  active = true;
  paused = false;
  // Comes last, because ApplyVolume finds the music stream through `streaming` and the owner set
  // above.
  ApplyVolume();
}

void AudioSource::Stop() {
  HaltMusic();
  if (channel >= 0) Mix_HaltChannel(channel);
  active = false;
  paused = false;
  startTime = 0;
}

void AudioSource::Pause() {
  if (!active || paused) return;
  if (streaming) {
    if (OwnsMusic()) Mix_PauseMusic();
  } else {
    // The mixer runs no effects on a paused channel, so the position holds still.
    Mix_Pause(channel);
  }
  paused = true;
}

void AudioSource::UnPause() {
  if (!active || !paused) return;
  if (streaming) {
    if (OwnsMusic()) Mix_ResumeMusic();
  } else {
    Mix_Resume(channel);
  }
  paused = false;
}

bool AudioSource::isPlaying() const {
  if (!active || paused) return false;
  if (streaming) return OwnsMusic() && Mix_PlayingMusic();
  std::lock_guard lock(playback->mutex);
  return !playback->finished;
}

double AudioSource::time() const {
  if (!active) return startTime;
  if (streaming) {
    if (!OwnsMusic() || !Mix_PlayingMusic()) return 0;
    return std::max(0.0, Mix_GetMusicPosition(streaming->impl()->music));
  }
  std::lock_guard lock(playback->mutex);
  const auto& impl = *playback->clip->impl();
  if (playback->finished) return 0;
  // Counts whole frames already handed to the mixer, so it runs slightly ahead of what is heard.
  return static_cast<double>(playback->position / impl.BytesPerFrame()) / impl.frequency;
}

void AudioSource::SetTime(double seconds) {
  const double length = clip ? clip->length() : 0;
  seconds = std::clamp(seconds, 0.0, length);
  if (!active) {
    // Kept for the next Play, which uses it once; Stop resets it.
    startTime = seconds;
    return;
  }
  if (streaming) {
    if (OwnsMusic()) Mix_SetMusicPosition(seconds);
    return;
  }
  std::lock_guard lock(playback->mutex);
  const auto& impl = *playback->clip->impl();
  const auto frame = static_cast<std::size_t>(std::llround(seconds * impl.frequency));
  playback->position = std::min(frame * impl.BytesPerFrame(), impl.pcm.size());
}

void AudioSource::ApplyVolume() const {
  // A volume of 0.5 gives 64 on the mixer's scale of 128, and values outside 0..1 are clamped
  // first.
  const int level = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  if (streaming) {
    if (OwnsMusic()) Mix_VolumeMusic(level);
    return;
  }
  if (channel < 0) return;
  Mix_Volume(channel, level);
}

void AudioSource::Update() {
  if (!active) return;
  if (streaming) {
    // Ended (a clip that does not loop), or another source took the music stream over.
    if (!OwnsMusic() || !Mix_PlayingMusic()) {
      Stop();
      return;
    }
    ApplyVolume();
    return;
  }
  ApplyVolume();
  bool finished = false;
  {
    std::lock_guard lock(playback->mutex);
    // A change of `loop` during play reaches the audio thread here.
    playback->loop = loop;
    finished = playback->finished;
  }
  // Called after the mutex is released: halting takes the mixer's lock, which the audio thread
  // holds while FillFromClip waits for this mutex, so the two threads could block each other.
  if (finished) Stop();
}

void AudioSource::OnDestroy() { Release(); }

}  // namespace engine
