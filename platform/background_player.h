#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The phone's native background player as the application drives it: one set
// of operations on every platform, every time in seconds. Indices are
// zero-based positions in the list last given to SetCategory. The Android and
// iOS shapes adapt the host's own calls; the desktop has a shape of its own.
class BackgroundPlayer {
 public:
  // The lifecycle signal that sends the application to the background while
  // the player goes on.
  enum class Departure { None, Pause, FocusLoss };

  virtual ~BackgroundPlayer() = default;

  virtual Departure LeavesOn() const = 0;
  // The player lists the phrases it played in the background (read on return).
  virtual bool CountsPlayedPhrases() const = 0;

  virtual void SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                           const std::vector<int>& blackIds, const std::vector<int>& favoriteIds) = 0;
  virtual void SetIsBackgroundAvailable(bool available) = 0;
  virtual void SetCurrentVoiceIndex(int index) = 0;
  // Plays one file now and reports its length once known.
  virtual void PlayPhrase(const std::string& path, std::function<void(float seconds)> onLength) = 0;
  virtual void StopPhrase() = 0;
  virtual void SetVoiceVolume(float volume) = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetPhrasesDistance(double seconds) = 0;
  virtual void SetRepeatPhraseCount(int count) = 0;
  // (0, 0) is no timer.
  virtual void SetTimerAmount(float amountSeconds, float spentSeconds) = 0;
  virtual int GetCurrentPhraseIndex() = 0;
  virtual float GetTimerTimeSpentValue() = 0;
  virtual int GetPlayedPhrasesCount() = 0;
  virtual int GetPlayedPhrasesIndex(int i) = 0;
  virtual void ClearPlayedPhrasesList() = 0;
  virtual void StartBackgroundMusic(const std::string& path) = 0;
  virtual void StopBackgroundMusic() = 0;
  virtual bool IsBackgroundPlaying() = 0;
  virtual float GetBackgroundMusicCurrentTime() = 0;
  virtual float GetBackgroundMusicDuration() = 0;
  virtual void SetBackgroundMusicCurrentTime(float seconds) = 0;
  // The lock screen's text, where the phone shows one.
  virtual void SetBackgroundMusicMetadata(const std::string& bgMusicName, const std::string& categoryName) = 0;
  virtual void DestroyBackgroundMusicMetadata() = 0;
  // Whether the player asks for audio focus, where the phone has it.
  virtual void ChangeIsFocusRequestActive(bool active) = 0;
};

// The native player of the phone this run behaves as; none on a desktop.
BackgroundPlayer* NativeBackgroundPlayer();

}  // namespace platform
