/*
 * Turns audio files and raw samples into clips that a source can play. A clip takes one of two
 * forms: samples converted to the output device's format and held in pcm, or an open mixer stream
 * held in music while pcm stays empty. The factories open the audio system first, because its rate
 * and channel count decide both the conversion and the format the clip reports. A file must pass
 * the decoder of its stated type before a clip is made from it, and a file that fails ends in an
 * Error that names its path.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip_impl.h"
#include "engine/audio/audio_system.h"
#include "engine/core/error.h"

namespace engine {

namespace {

// "file:///" + an absolute path (as the application builds them) gives four
// slashes; either form names the same file.
std::string PathOf(const std::string& address) {
  constexpr std::string_view FileScheme = "file://";
  if (!address.starts_with(FileScheme)) return address;
  std::string path = address.substr(FileScheme.size());
  // What is left as //music/a.ogg loses one slash and becomes /music/a.ogg.
  if (path.starts_with("//")) path.erase(0, 1);
  return path;
}

Mix_MusicType MusicTypeOf(AudioType type) {
  switch (type) {
    case AudioType::WAV: return MUS_WAV;
    case AudioType::MPEG: return MUS_MP3;
    case AudioType::OGGVORBIS: return MUS_OGG;
  }
  return MUS_NONE;
}

const char* NameOf(AudioType type) {
  switch (type) {
    case AudioType::WAV: return "WAV";
    case AudioType::MPEG: return "MPEG";
    case AudioType::OGGVORBIS: return "OGG Vorbis";
  }
  return "?";
}

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("Cannot read audio file " + path);
  // An empty file gives an empty vector here, which Load then rejects.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The decoder of the given type must accept the file: the whole-file decode
// below guesses the format by itself, which would let an MP3 named as OGG through.
void CheckType(const std::vector<std::uint8_t>& bytes, AudioType type, const std::string& path) {
  // The reader points into bytes without copying them, so bytes must outlive the music. The final
  // 1 below hands the reader to the mixer, which closes it on failure too.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  Mix_Music* music = Mix_LoadMUSType_RW(rw, MusicTypeOf(type), 1);
  if (!music) throw Error("Cannot decode " + path + " as " + NameOf(type) + ": " + Mix_GetError());
  Mix_FreeMusic(music);
}

// Converts samples of one format, channel count and rate into another.
std::vector<std::uint8_t> Convert(const void* data, std::size_t bytes, SDL_AudioFormat fromFormat, int fromChannels,
                                  int fromFrequency, SDL_AudioFormat toFormat, int toChannels, int toFrequency) {
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, fromFormat, static_cast<Uint8>(fromChannels), fromFrequency, toFormat,
                        static_cast<Uint8>(toChannels), toFrequency) < 0) {
    throw Error(std::string("Cannot convert samples: ") + SDL_GetError());
  }
  // SDL converts in place, so the buffer needs room for the largest step on the way, which
  // len_mult gives as a multiple of the input size.
  std::vector<std::uint8_t> buffer(bytes * static_cast<std::size_t>(cvt.len_mult));
  std::memcpy(buffer.data(), data, bytes);
  // Format, channels and rate already match, so the copied input is the result.
  if (cvt.needed == 0) {
    buffer.resize(bytes);
    return buffer;
  }
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(bytes);
  if (SDL_ConvertAudio(&cvt) < 0) throw Error(std::string("Cannot convert samples: ") + SDL_GetError());
  // len_cvt is the real output size, which can be below the room reserved. 100 mono 16-bit frames
  // at 22050 Hz are 200 bytes and become about 800 as stereo at 44100 Hz.
  buffer.resize(static_cast<std::size_t>(cvt.len_cvt));
  return buffer;
}

// A WAV file's own samples as floats, so that a recording can be written
// again as it was made rather than at the output device's rate.
AudioSamples WavSamples(const std::vector<std::uint8_t>& bytes, const std::string& path) {
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &spec, &buffer, &length)) {
    throw Error("Cannot decode audio file " + path + ": " + SDL_GetError());
  }
  AudioSamples samples;
  samples.channels = spec.channels;
  samples.frequency = spec.freq;
  try {
    // Channels and rate are the same on both sides, so only the sample format changes. Convert can
    // throw, and SDL's buffer has to be freed on that path as well.
    const auto floats =
        Convert(buffer, length, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels, spec.freq);
    samples.data.resize(floats.size() / sizeof(float));
    std::memcpy(samples.data.data(), floats.data(), samples.data.size() * sizeof(float));
  } catch (...) {
    SDL_FreeWAV(buffer);
    throw;
  }
  SDL_FreeWAV(buffer);
  return samples;
}

}  // namespace

// Runs when the last reference to the clip goes; a source that plays the stream holds one of them.
AudioClip::Impl::~Impl() {
  if (music) Mix_FreeMusic(music);
}

AudioClip::AudioClip() : impl_(std::make_unique<Impl>()) {}
AudioClip::~AudioClip() = default;

Task<std::shared_ptr<AudioClip>> AudioClip::Load(std::string address, AudioType type) {
  const std::string path = PathOf(address);
  auto& system = AudioSystem::Instance();
  system.Open();
  const auto bytes = ReadWhole(path);
  if (bytes.empty()) throw Error("Audio file " + path + " is empty");
  CheckType(bytes, type, path);

  // The mixer converts to the open device's format while it decodes, so the clip takes its rate
  // and channels from the system and not from the file.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!chunk) throw Error("Cannot decode audio file " + path + ": " + Mix_GetError());
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->impl_->pcm.assign(chunk->abuf, chunk->abuf + chunk->alen);
  Mix_FreeChunk(chunk);
  clip->impl_->frequency = system.Frequency();
  clip->impl_->channels = system.Channels();
  // Less than one frame, which is 4 bytes for stereo, counts as no sound.
  if (clip->impl_->pcm.size() < static_cast<std::size_t>(clip->impl_->BytesPerFrame())) {
    throw Error("Audio file " + path + " holds no sound");
  }
  // The bytes are decoded a second time, because pcm has already been converted to the device's
  // rate and channels.
  if (type == AudioType::WAV) clip->impl_->source = WavSamples(bytes, path);
  co_return clip;
}

Task<std::shared_ptr<AudioClip>> AudioClip::Stream(std::string address, AudioType type) {
  // The mixer's WAV stream seeks to whole seconds only; a WAV holds plain samples, so it is read whole.
  if (type == AudioType::WAV) co_return co_await Load(std::move(address), type);
  const std::string path = PathOf(address);
  auto& system = AudioSystem::Instance();
  system.Open();
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) throw Error("Cannot read audio file " + path);
  if (SDL_RWsize(file) <= 0) {
    SDL_RWclose(file);
    throw Error("Audio file " + path + " is empty");
  }
  // The decoder of the given type must accept the file; the mixer closes the file with the stream.
  Mix_Music* music = Mix_LoadMUSType_RW(file, MusicTypeOf(type), 1);
  if (!music) throw Error("Cannot decode " + path + " as " + NameOf(type) + ": " + Mix_GetError());
  std::shared_ptr<AudioClip> clip(new AudioClip());
  // From here the clip owns the stream, so the throw below frees it through Impl's destructor.
  clip->impl_->music = music;
  // The mixer reports a length it cannot tell as a negative number; that becomes 0 and is rejected
  // below.
  clip->impl_->musicLength = std::max(0.0, Mix_MusicDuration(music));
  clip->impl_->frequency = system.Frequency();
  clip->impl_->channels = system.Channels();
  if (clip->impl_->musicLength <= 0) throw Error("Audio file " + path + " holds no sound");
  co_return clip;
}

// The input is converted but not kept, so samples() stays empty for this clip. A count of zero
// gives a clip of length 0 instead of an error.
std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::int16_t* samples, std::size_t count, int frequency) {
  auto& system = AudioSystem::Instance();
  system.Open();
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->impl_->frequency = system.Frequency();
  clip->impl_->channels = system.Channels();
  if (count == 0) return clip;
  clip->impl_->pcm = Convert(samples, count * sizeof(std::int16_t), AUDIO_S16SYS, 1, frequency, AUDIO_S16SYS,
                             system.Channels(), system.Frequency());
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(AudioSamples samples) {
  auto& system = AudioSystem::Instance();
  system.Open();
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->impl_->frequency = system.Frequency();
  clip->impl_->channels = system.Channels();
  if (!samples.Empty()) {
    clip->impl_->pcm = Convert(samples.data.data(), samples.data.size() * sizeof(float), AUDIO_F32SYS, samples.channels,
                               samples.frequency, AUDIO_S16SYS, system.Channels(), system.Frequency());
  }
  // Moved only after Convert has read the data. An empty input still passes on its rate and
  // channel count.
  clip->impl_->source = std::move(samples);
  return clip;
}

const AudioSamples& AudioClip::samples() const { return impl_->source; }

double AudioClip::length() const {
  if (impl_->music) return impl_->musicLength;
  if (impl_->frequency == 0) return 0;
  // The first division is a whole-number one and gives frames: 176400 bytes of stereo are 44100
  // frames, which at 44100 Hz last 1 second.
  return static_cast<double>(impl_->pcm.size() / impl_->BytesPerFrame()) / impl_->frequency;
}
int AudioClip::frequency() const { return impl_->frequency; }
int AudioClip::channels() const { return impl_->channels; }
bool AudioClip::streamed() const { return impl_->music != nullptr; }

}  // namespace engine
