#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

// A playback channel on an object: one clip at a time, with its own volume.
// The music channel loops; the voice channel plays once. Neither starts by
// itself when created. A decoded clip plays on a mixer channel of the
// source's own; a streamed one on the mixer's music stream, which a later
// streamed Play elsewhere takes over (this source then stops). Changing
// `loop` reaches a streamed clip at its next Play.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1;  // 0..1

  AudioSource();
  ~AudioSource() override;

  // Plays the clip from the start, or from the time set while stopped.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // False once a clip that does not loop has played to its end, and while paused.
  bool isPlaying() const;
  // Play position in seconds; setting it seeks.
  double time() const;
  void SetTime(double seconds);

  struct Playback;

 protected:
  void Awake() override;
  void Update() override;
  bool AtRest() const override { return !active; }
  void OnDestroy() override;

 private:
  void ApplyVolume() const;
  void Release();
  void PlayStreamed();
  // Playing a streamed clip on the mixer's music stream, which no one took over since.
  bool OwnsMusic() const;
  void HaltMusic();

  int channel = -1;
  int generation = 0;   // of the device the channel belongs to
  bool active = false;  // started and not stopped (it may be paused)
  bool paused = false;
  double startTime = 0;  // where the next Play starts
  std::unique_ptr<Playback> playback;
  std::shared_ptr<AudioClip> streaming;  // the streamed clip on the music stream
};

}  // namespace engine
