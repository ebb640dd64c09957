#pragma once

#include <string>
#include <vector>

#include "platform/background_walk.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace platform {

class NativePlayerHost;

// The phone's background player, simulated on the engine's audio so that the
// phone paths run and can be heard on a desktop. Times are in seconds here;
// the Android and iOS adapters convert to their shapes. It sits on an object
// of the persistent scene (created on first use) that advances it on frame
// time and tells it when the application leaves and returns to the foreground.
class SimulatedNativePlayer {
 public:
  static SimulatedNativePlayer& Shared();

  void SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                   const std::vector<std::string>& blackIds, const std::vector<std::string>& favoriteIds);
  void SetIsBackgroundAvailable(bool available);
  void SetCurrentVoiceIndex(int index);
  // Plays the file now; returns its length in seconds (0 when it cannot be played).
  double PlayPhrase(const std::string& path);
  void StopPhrase();
  void SetVoiceVolume(float volume);
  void SetMusicVolume(float volume);
  void SetPhrasesDistance(double seconds);
  void SetRepeatPhraseCount(int count);
  void SetTimerAmount(double amountSeconds, double spentSeconds);
  int GetCurrentPhraseIndex() const { return walk.CurrentIndex(); }
  double GetTimerTimeSpentValue() const { return walk.TimerSpent(); }
  int GetPlayedPhrasesCount() const { return static_cast<int>(walk.Played().size()); }
  // -1 outside the list.
  int GetPlayedPhrasesIndex(int i) const;
  void ClearPlayedPhrasesList() { walk.ClearPlayed(); }

  void StartBackgroundMusic(const std::string& path);
  void StopBackgroundMusic();
  bool IsBackgroundPlaying() const;
  double GetBackgroundMusicCurrentTime() const;
  double GetBackgroundMusicDuration() const;
  void SetBackgroundMusicCurrentTime(double seconds);
  void SetBackgroundMusicMetadata(const std::string& bgMusicName, const std::string& categoryName);
  void DestroyBackgroundMusicMetadata();
  void ChangeIsFocusRequestActive(bool active);

  // The further host methods: nothing to show here, so they log and keep
  // what was asked for tests and the driver to read.
  int checkNotificationPermission();
  void openNotificationSettings();
  void ShowFeedbackDialog();

  // Called by the host object.
  void OnApplicationPause(bool pausing);
  void OnApplicationFocus(bool focused);
  void Advance(double seconds);
  void HostDestroyed(NativePlayerHost* destroyed);

  // Makes sure the host object exists (a torn-down scene took the old one).
  void EnsureHost();
  // Back to a fresh player: for tests.
  void Reset();

  const BackgroundWalk& Walk() const { return walk; }
  float VoiceVolume() const { return voiceVolume; }
  float MusicVolume() const { return musicVolume; }
  const std::string& MusicTitle() const { return musicTitle; }
  const std::string& MusicSubtitle() const { return musicSubtitle; }
  bool FocusRequestActive() const { return focusRequestActive; }
  const std::string& PlayingPhrase() const { return phrasePath; }

  // What checkNotificationPermission answers until notifications are granted (then 2).
  int notificationPermission = 0;
  int notificationSettingsOpened = 0;
  int feedbackDialogsShown = 0;

 private:
  SimulatedNativePlayer();
  void ConnectWalk();
  // Starts the phrase on the voice channel; its length in seconds, or -1 while it still loads.
  double PlayFile(const std::string& path);
  void UpdateBackground();

  BackgroundWalk walk;
  NativePlayerHost* host = nullptr;
  engine::AudioSource* voice = nullptr;
  engine::AudioSource* music = nullptr;
  float voiceVolume = 1;
  float musicVolume = 1;
  std::string phrasePath;
  bool musicLoading = false;
  std::string musicTitle;
  std::string musicSubtitle;
  bool focusRequestActive = true;
  bool paused = false;
  bool unfocused = false;
  // Bumped by every start and stop, so a clip that finishes loading late does not play over a newer request.
  unsigned voiceRequest = 0;
  unsigned musicRequest = 0;
};

}  // namespace platform
