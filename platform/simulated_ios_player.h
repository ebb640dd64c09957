/*
 * Declares the iOS interface on top of a SimulatedNativePlayer that it holds by reference. The
 * adapter has no state of its own, so two adapters over one player would see the same phrases,
 * music and timer.
 */
#pragma once

#include "platform/native_player.h"

namespace platform {

class SimulatedNativePlayer;

// The iOS shape over the simulated player: seconds as floats.
class SimulatedIosPlayer : public IosPlayer {
 public:
  explicit SimulatedIosPlayer(SimulatedNativePlayer& player) : player_(player) {}

  void SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                   const std::vector<std::string>& blackIds, const std::vector<std::string>& favoriteIds) override;
  void SetIsBackgroundAvailable(bool available) override;
  void SetCurrentVoiceIndex(int index) override;
  float PlayPhrase(const std::string& path) override;
  void StopPhrase() override;
  void SetVoiceVolume(float volume) override;
  void SetMusicVolume(float volume) override;
  // The parameter is in milliseconds, unlike the seconds of the neighbouring methods and of
  // SimulatedNativePlayer::SetPhrasesDistance.
  void SetPhrasesDistance(float milliseconds) override;
  void SetRepeatPhraseCount(int count) override;
  void SetTimerAmount(float amountSeconds, float spentSeconds) override;
  int GetCurrentPhraseIndex() override;
  float GetTimerTimeSpentValue() override;
  void StartBackgroundMusic(const std::string& path) override;
  void DestroyBackgroundMusic() override;
  bool IsBackgroundPlaying() override;
  int GetBackgroundMusicCurrentTime() override;
  int GetBackgroundMusicDuration() override;
  void SetBackgroundMusicCurrentTime(float seconds) override;
  void SetBackgroundMusicMetadata(const std::string& bgMusicName, const std::string& categoryName) override;
  void DestroyBackgroundMusicMetadata() override;

 private:
  // Not owned: the player must outlive this adapter. A reference is also why the forward
  // declaration above is enough here.
  SimulatedNativePlayer& player_;
};

}  // namespace platform
