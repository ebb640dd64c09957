/*
 * Declares an adapter through which code written against AndroidPlayer drives a
 * SimulatedNativePlayer. It holds nothing but a reference to that player, so other holders of the
 * same player see the effect of calls made here.
 */
#pragma once

#include "platform/native_player.h"

namespace platform {

// A forward declaration is enough for a reference member; the source file includes the full type,
// which the forwarding calls need.
class SimulatedNativePlayer;

// The Android shape over the simulated player: milliseconds for phrase
// lengths and distances, whole seconds for the music.
class SimulatedAndroidPlayer : public AndroidPlayer {
 public:
  // The player is borrowed, not owned: it has to outlive this adapter.
  explicit SimulatedAndroidPlayer(SimulatedNativePlayer& player) : player_(player) {}

  void SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                   const std::vector<std::string>& blackIds, const std::vector<std::string>& favoriteIds) override;
  void SetIsBackgroundAvailable(bool available) override;
  void SetCurrentVoiceIndex(int index) override;
  float PlayPhrase(const std::string& path) override;
  void StopPhrase() override;
  void SetVoiceVolume(float volume) override;
  void SetMusicVolume(float volume) override;
  void SetPhrasesDistance(int milliseconds) override;
  void SetRepeatPhraseCount(int count) override;
  void SetTimerAmount(float amountSeconds, float spentSeconds) override;
  int GetCurrentPhraseIndex() override;
  float GetTimerTimeSpentValue() override;
  int GetPlayedPhrasesCount() override;
  int GetPlayedPhrasesIndex(int i) override;
  void ClearPlayedPhrasesList() override;
  void StartBackgroundMusic(const std::string& path) override;
  void StopBackgroundMusic() override;
  bool IsBackgroundPlaying() override;
  int GetBackgroundMusicCurrentTime() override;
  int GetBackgroundMusicDuration() override;
  void SetBackgroundMusicCurrentTime(int seconds) override;
  void ChangeIsFocusRequestActive(bool active) override;
  int checkNotificationPermission() override;
  void openNotificationSettings() override;
  void ShowFeedbackDialog() override;

 private:
  // Bound once at construction; being a reference, it also rules out assigning one adapter to
  // another.
  SimulatedNativePlayer& player_;
};

}  // namespace platform
