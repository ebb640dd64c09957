#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/audio/desktop_player.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "engine/core/static_event.h"
#include "platform/background_player.h"

namespace app {

// The one way the application plays sound. Every request goes to the
// background player: on a phone its native one, which keeps a listening going
// while the application is away; on a desktop phrases and music play on two
// engine channels of this object. Carries a listening across the background: hands
// the player the repeat count and the sleep timer on leaving, reads back the
// current phrase, the phrases played and the timer spent on return.
class SoundsController : public engine::Component, public engine::SingleInstance<SoundsController> {
 public:
  using DateTime = engine::WallClock::TimePoint;

  engine::AudioSource* source = nullptr;       // music: loops
  engine::AudioSource* voiceSource = nullptr;  // phrases: once
  // Minimum until the application first leaves the foreground.
  DateTime StartDateTime = DateTime::min();
  // The phone's native player, taken at creation; none on a desktop.
  platform::BackgroundPlayer* currentActivity = nullptr;

  // Raised on a return to the foreground with the player's current phrase index.
  static inline engine::Event<int> OnWakeUp;
  // Raised after a return to the foreground while a listening is on screen.
  static inline engine::Event<> OnCategoryWakeUp;

  const std::string& CategoryId() const { return currentCategoryId; }

  void SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                   const std::string& categoryId, const std::vector<int>& blackIds,
                   const std::vector<int>& favoriteIds);
  void SetCurrentPhraseIndex(int currentVoiceIndex);
  // Waits a frame, plays the phrase and reports its length in seconds.
  engine::Routine PlayPhraseOneShot(std::string path, std::function<void(float)> durationCallback);
  void StopPhrase();
  void StopCategory();
  void SetBackgroundAvailability(bool state);
  void SetMusicVolume(float volume);
  void SetVoiceVolume(float volume);
  void SetVoiceTimeDistance(int time);
  void SetRepeatPhraseCount(int count);
  void SetTimerOffAmount(float timerOffAmount, float timerOffSpent);
  void StartBackgroundMusic(const std::string& path);
  void StopBackgroundMusic();
  bool IsBackgroundPlaying();
  float GetBackgroundMusicCurrentTime();
  float GetBackgroundMusicDuration();
  void SetBackgroundMusicCurrentTime(float time);
  void SetBackgroundMusicMetadata(const std::string& bgMusicName, const std::string& categoryName);
  void DestroyBackgroundMusicMetadata();
  void ChangeIsFocusRequestActive(bool state);

  static engine::AudioType GetAudioFormat(const std::string& path);

  // The two halves of a stay in the background.
  void OnLeaveForeground();
  void OnReturnForeground(int currentPhraseIndex, float timerTimeSpent);
  // Counts the phrases the player played meanwhile, where it lists them (Android).
  void UpdateProgressAfterBackground(const std::string& categoryId);

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

 private:
  // The native player of the platform this run behaves as, else the desktop's.
  platform::BackgroundPlayer& Player();

  std::string currentCategoryId;
  DesktopPlayer desktop;
};

}  // namespace app
