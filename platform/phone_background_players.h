/*
 * Gives the Android and iOS hosts one BackgroundPlayer interface, so that callers need not know
 * which phone they run on. Most methods hand straight over to the host; the rest convert units, or
 * answer with a fixed value or do nothing where one platform has no counterpart. LeavesOn and
 * CountsPlayedPhrases tell callers about the differences that the shared methods cannot hide. The
 * adapters hold nothing but a reference to their host, so playback state is read from there.
 */
#pragma once

#include "platform/background_player.h"
#include "platform/native_player.h"

namespace platform {

// The Android shape: host activity methods, lengths in milliseconds, whole
// milliseconds and seconds where the host takes integers.
class AndroidBackgroundPlayer final : public BackgroundPlayer {
 public:
  // Keeps a reference and takes no ownership: the host must outlive the adapter.
  explicit AndroidBackgroundPlayer(AndroidPlayer& host) : host_(host) {}

  // The two adapters differ here, Pause against FocusLoss, so code that reacts to leaving the
  // application has to ask instead of assuming one event.
  Departure LeavesOn() const override { return Departure::Pause; }
  // True because the three played-phrases methods below reach the host; the iOS adapter says false
  // and stubs them.
  bool CountsPlayedPhrases() const override { return true; }
  void SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                   const std::vector<int>& blackIds, const std::vector<int>& favoriteIds) override;
  void SetIsBackgroundAvailable(bool available) override { host_.SetIsBackgroundAvailable(available); }
  void SetCurrentVoiceIndex(int index) override { host_.SetCurrentVoiceIndex(index); }
  // The host gives a length in milliseconds, and onLength receives seconds.
  void PlayPhrase(const std::string& path, std::function<void(float seconds)> onLength) override;
  void StopPhrase() override { host_.StopPhrase(); }
  void SetVoiceVolume(float volume) override { host_.SetVoiceVolume(volume); }
  void SetMusicVolume(float volume) override { host_.SetMusicVolume(volume); }
  void SetPhrasesDistance(double seconds) override;
  void SetRepeatPhraseCount(int count) override { host_.SetRepeatPhraseCount(count); }
  // Both arguments are floats in seconds, so swapping them would still compile: the total comes
  // first, the time already spent second.
  void SetTimerAmount(float amountSeconds, float spentSeconds) override {
    host_.SetTimerAmount(amountSeconds, spentSeconds);
  }
  int GetCurrentPhraseIndex() override { return host_.GetCurrentPhraseIndex(); }
  float GetTimerTimeSpentValue() override { return host_.GetTimerTimeSpentValue(); }
  int GetPlayedPhrasesCount() override { return host_.GetPlayedPhrasesCount(); }
  int GetPlayedPhrasesIndex(int i) override { return host_.GetPlayedPhrasesIndex(i); }
  void ClearPlayedPhrasesList() override { host_.ClearPlayedPhrasesList(); }
  void StartBackgroundMusic(const std::string& path) override { host_.StartBackgroundMusic(path); }
  void StopBackgroundMusic() override { host_.StopBackgroundMusic(); }
  bool IsBackgroundPlaying() override { return host_.IsBackgroundPlaying(); }
  // Converted to the interface's float without scaling, so the host's number is passed on in its
  // own unit.
  float GetBackgroundMusicCurrentTime() override { return static_cast<float>(host_.GetBackgroundMusicCurrentTime()); }
  float GetBackgroundMusicDuration() override { return static_cast<float>(host_.GetBackgroundMusicDuration()); }
  // The host takes an integer here, so a fraction of a second does not survive and a later read
  // may differ from the value set.
  void SetBackgroundMusicCurrentTime(float seconds) override;
  // The metadata calls are accepted and dropped on Android, so shared code can make them without
  // asking for the platform.
  void SetBackgroundMusicMetadata(const std::string&, const std::string&) override {}
  void DestroyBackgroundMusicMetadata() override {}
  void ChangeIsFocusRequestActive(bool active) override { host_.ChangeIsFocusRequestActive(active); }

 private:
  AndroidPlayer& host_;
};

// The iOS shape: plugin functions, lengths in seconds; the played phrases are
// not read back there.
class IosBackgroundPlayer final : public BackgroundPlayer {
 public:
  explicit IosBackgroundPlayer(IosPlayer& host) : host_(host) {}

  Departure LeavesOn() const override { return Departure::FocusLoss; }
  bool CountsPlayedPhrases() const override { return false; }
  void SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                   const std::vector<int>& blackIds, const std::vector<int>& favoriteIds) override;
  void SetIsBackgroundAvailable(bool available) override { host_.SetIsBackgroundAvailable(available); }
  void SetCurrentVoiceIndex(int index) override { host_.SetCurrentVoiceIndex(index); }
  // The host already answers in seconds, so the length reaches onLength unscaled: 2.5 stays 2.5.
  void PlayPhrase(const std::string& path, std::function<void(float seconds)> onLength) override;
  void StopPhrase() override { host_.StopPhrase(); }
  void SetVoiceVolume(float volume) override { host_.SetVoiceVolume(volume); }
  void SetMusicVolume(float volume) override { host_.SetMusicVolume(volume); }
  // The value goes over as whole milliseconds held in a float: 1.5 seconds is sent as 1500.
  void SetPhrasesDistance(double seconds) override;
  void SetRepeatPhraseCount(int count) override { host_.SetRepeatPhraseCount(count); }
  void SetTimerAmount(float amountSeconds, float spentSeconds) override {
    host_.SetTimerAmount(amountSeconds, spentSeconds);
  }
  int GetCurrentPhraseIndex() override { return host_.GetCurrentPhraseIndex(); }
  float GetTimerTimeSpentValue() override { return host_.GetTimerTimeSpentValue(); }
  // These three stubs agree with CountsPlayedPhrases being false: a loop up to the count runs zero
  // times, and -1 cannot be taken for a real phrase index.
  int GetPlayedPhrasesCount() override { return 0; }
  int GetPlayedPhrasesIndex(int) override { return -1; }
  void ClearPlayedPhrasesList() override {}
  void StartBackgroundMusic(const std::string& path) override { host_.StartBackgroundMusic(path); }
  // Stopping maps to the host's destroy call, unlike Android, where it maps to a stop.
  void StopBackgroundMusic() override { host_.DestroyBackgroundMusic(); }
  bool IsBackgroundPlaying() override { return host_.IsBackgroundPlaying(); }
  float GetBackgroundMusicCurrentTime() override { return static_cast<float>(host_.GetBackgroundMusicCurrentTime()); }
  float GetBackgroundMusicDuration() override { return static_cast<float>(host_.GetBackgroundMusicDuration()); }
  // Passed on with its fraction: 12.1 stays 12.1 here, while the Android adapter sends 13.
  void SetBackgroundMusicCurrentTime(float seconds) override { host_.SetBackgroundMusicCurrentTime(seconds); }
  void SetBackgroundMusicMetadata(const std::string& bgMusicName, const std::string& categoryName) override {
    host_.SetBackgroundMusicMetadata(bgMusicName, categoryName);
  }
  void DestroyBackgroundMusicMetadata() override { host_.DestroyBackgroundMusicMetadata(); }
  // Ignored on iOS, so a caller cannot count on the call having an effect there; the Android
  // adapter forwards it.
  void ChangeIsFocusRequestActive(bool) override {}

 private:
  IosPlayer& host_;
};

}  // namespace platform
