#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class RuntimePlatform { Android, IPhonePlayer, Other };

// The platform the application runs as: "other" on a desktop unless
// `--platform android|ios` makes it behave as that phone.
RuntimePlatform CurrentPlatform();
void SetCurrentPlatform(RuntimePlatform platform);

// The Android shape of the phone's background player (host activity methods
// called by name): lengths in milliseconds, distances and music times as integers.
class AndroidPlayer {
 public:
  virtual ~AndroidPlayer() = default;
  virtual void SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                           const std::vector<std::string>& blackIds, const std::vector<std::string>& favoriteIds) = 0;
  virtual void SetIsBackgroundAvailable(bool available) = 0;
  virtual void SetCurrentVoiceIndex(int index) = 0;
  virtual float PlayPhrase(const std::string& path) = 0;  // milliseconds
  virtual void StopPhrase() = 0;
  virtual void SetVoiceVolume(float volume) = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetPhrasesDistance(int milliseconds) = 0;
  virtual void SetRepeatPhraseCount(int count) = 0;
  virtual void SetTimerAmount(float amountSeconds, float spentSeconds) = 0;
  virtual int GetCurrentPhraseIndex() = 0;
  virtual float GetTimerTimeSpentValue() = 0;
  virtual int GetPlayedPhrasesCount() = 0;
  virtual int GetPlayedPhrasesIndex(int i) = 0;
  virtual void ClearPlayedPhrasesList() = 0;
  virtual void StartBackgroundMusic(const std::string& path) = 0;
  virtual void StopBackgroundMusic() = 0;
  virtual bool IsBackgroundPlaying() = 0;
  virtual int GetBackgroundMusicCurrentTime() = 0;  // seconds
  virtual int GetBackgroundMusicDuration() = 0;     // seconds
  virtual void SetBackgroundMusicCurrentTime(int seconds) = 0;
  virtual void ChangeIsFocusRequestActive(bool active) = 0;
  // Further host methods.
  virtual int checkNotificationPermission() = 0;
  virtual void openNotificationSettings() = 0;
  virtual void ShowFeedbackDialog() = 0;
};

// The iOS shape (plugin functions of BackgroundService): seconds as floats.
class IosPlayer {
 public:
  virtual ~IosPlayer() = default;
  virtual void SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                           const std::vector<std::string>& blackIds, const std::vector<std::string>& favoriteIds) = 0;
  virtual void SetIsBackgroundAvailable(bool available) = 0;
  virtual void SetCurrentVoiceIndex(int index) = 0;
  virtual float PlayPhrase(const std::string& path) = 0;  // seconds
  virtual void StopPhrase() = 0;
  virtual void SetVoiceVolume(float volume) = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetPhrasesDistance(float milliseconds) = 0;
  virtual void SetRepeatPhraseCount(int count) = 0;
  virtual void SetTimerAmount(float amountSeconds, float spentSeconds) = 0;
  virtual int GetCurrentPhraseIndex() = 0;
  virtual float GetTimerTimeSpentValue() = 0;
  virtual void StartBackgroundMusic(const std::string& path) = 0;
  virtual void DestroyBackgroundMusic() = 0;
  virtual bool IsBackgroundPlaying() = 0;
  virtual int GetBackgroundMusicCurrentTime() = 0;
  virtual int GetBackgroundMusicDuration() = 0;
  virtual void SetBackgroundMusicCurrentTime(float seconds) = 0;
  virtual void SetBackgroundMusicMetadata(const std::string& bgMusicName, const std::string& categoryName) = 0;
  virtual void DestroyBackgroundMusicMetadata() = 0;
};

// The players of this run (simulated ones here, see simulated_native_player.h).
AndroidPlayer& Android();
IosPlayer& Ios();

}  // namespace platform
