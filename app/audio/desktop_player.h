#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "platform/background_player.h"

namespace app {

// The desktop's shape of the background player: no native player, so phrases
// and music play on two engine channels of the sounds controller, and nothing
// goes on in the background. Phrases load on the controller's frame loop.
class DesktopPlayer final : public platform::BackgroundPlayer {
 public:
  void Attach(engine::Component* host, engine::AudioSource* music, engine::AudioSource* voice);

  Departure LeavesOn() const override { return Departure::None; }
  bool CountsPlayedPhrases() const override { return false; }
  void SetCategory(const std::vector<std::string>&, const std::string&, const std::vector<int>&,
                   const std::vector<int>&) override {}
  void SetIsBackgroundAvailable(bool) override {}
  void SetCurrentVoiceIndex(int) override {}
  void PlayPhrase(const std::string& path, std::function<void(float seconds)> onLength) override;
  void StopPhrase() override;
  void SetVoiceVolume(float) override {}
  void SetMusicVolume(float) override {}
  void SetPhrasesDistance(double) override {}
  void SetRepeatPhraseCount(int) override {}
  void SetTimerAmount(float, float) override {}
  int GetCurrentPhraseIndex() override { return -1; }
  float GetTimerTimeSpentValue() override { return 0; }
  int GetPlayedPhrasesCount() override { return 0; }
  int GetPlayedPhrasesIndex(int) override { return -1; }
  void ClearPlayedPhrasesList() override {}
  void StartBackgroundMusic(const std::string&) override {}
  void StopBackgroundMusic() override {}
  bool IsBackgroundPlaying() override;
  float GetBackgroundMusicCurrentTime() override;
  float GetBackgroundMusicDuration() override;
  void SetBackgroundMusicCurrentTime(float seconds) override;
  void SetBackgroundMusicMetadata(const std::string&, const std::string&) override {}
  void DestroyBackgroundMusicMetadata() override {}
  void ChangeIsFocusRequestActive(bool) override {}

 private:
  engine::Routine PlayLocalPhrase(std::string path, std::function<void(float)> onLength);

  engine::Component* host_ = nullptr;
  engine::AudioSource* music_ = nullptr;
  engine::AudioSource* voice_ = nullptr;
  // Bumped by every stop, so that a phrase still loading does not play after it.
  unsigned phraseRequest_ = 0;
};

}  // namespace app
