#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// How the phone's player walks a category on its own while the application is
// in the background, by the screen's rule: repeats, favourites only, excluded
// phrases, the pause between phrases and the sleep timer. It has no clock and makes no sound: its owner advances it
// with elapsed seconds and plays what it asks for, so a test can drive it alone.
class BackgroundWalk {
 public:
  // Starts the phrase and returns its length in seconds (negative when it cannot be played).
  std::function<double(int index, const std::string& path)> playPhrase;
  std::function<void()> stopPhrase;
  // The sleep timer ran out (the walk has stopped).
  std::function<void()> onTimerEnd;

  void SetCategory(std::vector<std::string> phrasePaths, std::string name, std::vector<int> excludedIndices,
                   std::vector<int> favouriteIndices);
  // May be -1 (before the first phrase): the walk then begins at the first phrase it may play.
  void SetCurrentIndex(int index);
  void SetRepeatCount(int count);
  void SetDistance(double seconds);
  // (0, 0) is no timer. Setting a timer again rearms it.
  void SetTimer(double amountSeconds, double spentSeconds);
  // The application itself played the current phrase (a foreground play): the
  // walk counts it and goes on after its end and the pause.
  void PhraseStarted(double lengthSeconds);
  void PhraseStopped();
  // The length of the phrase just started came later than its start (a clip still loading).
  void LengthKnown(double lengthSeconds) { untilNext += std::max(lengthSeconds, 0.0); }

  void SetAvailable(bool isAvailable);
  void SetInBackground(bool background);
  // Playing on its own: allowed, in the background and the timer not run out.
  bool Walking() const;

  void Advance(double seconds);

  const std::vector<std::string>& Paths() const { return paths; }
  const std::string& CategoryName() const { return categoryName; }
  const std::vector<int>& Excluded() const { return excluded; }
  const std::vector<int>& Favourites() const { return favourites; }
  int CurrentIndex() const { return current; }
  int RepeatCount() const { return repeatCount; }
  double Distance() const { return distance; }
  bool Available() const { return available; }
  bool InBackground() const { return inBackground; }
  double TimerAmount() const { return timerAmount; }
  double TimerSpent() const { return timerSpent; }
  bool TimerEnded() const { return timerEnded; }
  // The phrases heard in the background since the last clear, each once per round of plays:
  // the repeats of a phrase, and those of a phrase the application started, are not listed.
  const std::vector<int>& Played() const { return played; }
  void ClearPlayed() { played.clear(); }

 private:
  bool IsExcluded(int index) const;
  // The phrase to play after the current one, or -1 when none may be played.
  int NextIndex() const;
  void AdvanceWalk(double seconds, bool startAtTheEnd);
  void StartNext();

  std::vector<std::string> paths;
  std::string categoryName;
  std::vector<int> excluded;
  std::vector<int> favourites;
  int current = -1;
  int playsOfCurrent = 0;
  int repeatCount = 1;
  double distance = 0;
  // Until the next phrase may start: the rest of the playing one and the pause.
  double untilNext = 0;
  bool available = false;
  bool inBackground = false;
  double timerAmount = 0;
  double timerSpent = 0;
  bool timerEnded = false;
  std::vector<int> played;
};

}  // namespace platform
