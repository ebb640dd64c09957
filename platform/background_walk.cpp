#include "platform/background_walk.h"

#include <algorithm>

namespace platform {

void BackgroundWalk::SetCategory(std::vector<std::string> phrasePaths, std::string name,
                                 std::vector<int> excludedIndices, std::vector<int> favouriteIndices) {
  paths = std::move(phrasePaths);
  categoryName = std::move(name);
  excluded = std::move(excludedIndices);
  favourites = std::move(favouriteIndices);
}

void BackgroundWalk::SetCurrentIndex(int index) {
  if (index != current) playsOfCurrent = 0;
  current = index;
}

void BackgroundWalk::SetRepeatCount(int count) { repeatCount = std::max(count, 1); }

void BackgroundWalk::SetDistance(double seconds) { distance = std::max(seconds, 0.0); }

void BackgroundWalk::SetTimer(double amountSeconds, double spentSeconds) {
  timerAmount = std::max(amountSeconds, 0.0);
  timerSpent = std::max(spentSeconds, 0.0);
  timerEnded = false;
}

void BackgroundWalk::PhraseStarted(double lengthSeconds) {
  ++playsOfCurrent;
  untilNext = std::max(lengthSeconds, 0.0) + distance;
}

void BackgroundWalk::PhraseStopped() { untilNext = 0; }

void BackgroundWalk::SetAvailable(bool isAvailable) { available = isAvailable; }

void BackgroundWalk::SetInBackground(bool background) { inBackground = background; }

bool BackgroundWalk::Walking() const { return available && inBackground && !timerEnded; }

void BackgroundWalk::Advance(double seconds) {
  if (seconds <= 0) return;
  if (!inBackground || timerAmount <= 0 || timerEnded) {
    AdvanceWalk(seconds, true);
    return;
  }
  const double left = timerAmount - timerSpent;
  if (seconds < left) {
    timerSpent += seconds;
    AdvanceWalk(seconds, true);
    return;
  }
  // Walk only up to the moment the timer runs out: a phrase due at that very moment does not start.
  AdvanceWalk(std::max(left, 0.0), false);
  timerSpent = timerAmount;
  timerEnded = true;
  if (stopPhrase) stopPhrase();
  if (onTimerEnd) onTimerEnd();
}

void BackgroundWalk::AdvanceWalk(double seconds, bool startAtTheEnd) {
  untilNext -= seconds;
  if (!Walking()) {
    // Time spent in the foreground is not owed to the walk afterwards.
    untilNext = std::max(untilNext, 0.0);
    return;
  }
  // A long step may owe several phrases; each starts as late as it was due.
  while (untilNext < 0 || (startAtTheEnd && untilNext == 0)) {
    const double before = untilNext;
    StartNext();
    // Nothing to play, or phrases of no length with no pause: one start per step.
    if (untilNext <= before) {
      untilNext = 0;
      return;
    }
  }
}

void BackgroundWalk::StartNext() {
  const int count = static_cast<int>(paths.size());
  const bool currentPlayable = current >= 0 && current < count && !IsExcluded(current);
  const bool repeat = currentPlayable && playsOfCurrent < repeatCount;
  const int index = repeat ? current : NextIndex();
  if (index < 0) return;
  // A phrase chosen anew begins its round of plays, even when the rule chose the same one again.
  if (!repeat) playsOfCurrent = 0;
  current = index;
  // Heard once per round, as the screen counts it: its repeats add nothing.
  if (playsOfCurrent == 0) played.push_back(index);
  ++playsOfCurrent;
  const double length = playPhrase ? playPhrase(index, paths[index]) : 0;
  untilNext += std::max(length, 0.0) + distance;
}

bool BackgroundWalk::IsExcluded(int index) const { return std::ranges::find(excluded, index) != excluded.end(); }

int BackgroundWalk::NextIndex() const {
  const int count = static_cast<int>(paths.size());
  // Favourites arrive only when the user chose to hear nothing else: they are played in
  // turn after the current phrase, a single one over and over, as on the screen.
  std::vector<int> favouritesInRange;
  for (int i : favourites) {
    if (i >= 0 && i < count) favouritesInRange.push_back(i);
  }
  if (favouritesInRange.size() == 1) return favouritesInRange.front();
  if (!favouritesInRange.empty()) {
    std::ranges::sort(favouritesInRange);
    const auto after = std::ranges::upper_bound(favouritesInRange, current);
    if (after != favouritesInRange.end()) return *after;
    if (favouritesInRange.front() < current) return favouritesInRange.front();
  }
  for (int i = std::max(current + 1, 0); i < count; ++i) {
    if (!IsExcluded(i)) return i;
  }
  for (int i = 0; i < std::min(current, count); ++i) {
    if (!IsExcluded(i)) return i;
  }
  if (current >= 0 && current < count && !IsExcluded(current)) return current;
  return -1;
}

}  // namespace platform
