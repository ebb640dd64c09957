#include "platform/background_walk.h"

#include <algorithm>

namespace platform {

void BackgroundWalk::SetCategory(std::vector<std::string> paths, std::string name, std::vector<int> excluded,
                                 std::vector<int> favourites) {
  paths_ = std::move(paths);
  categoryName_ = std::move(name);
  excluded_ = std::move(excluded);
  favourites_ = std::move(favourites);
}

void BackgroundWalk::SetCurrentIndex(int index) {
  if (index != current_) playsOfCurrent_ = 0;
  current_ = index;
}

void BackgroundWalk::SetRepeatCount(int count) { repeatCount_ = std::max(count, 1); }

void BackgroundWalk::SetDistance(double seconds) { distance_ = std::max(seconds, 0.0); }

void BackgroundWalk::SetTimer(double amountSeconds, double spentSeconds) {
  timerAmount_ = std::max(amountSeconds, 0.0);
  timerSpent_ = std::max(spentSeconds, 0.0);
  timerEnded_ = false;
}

void BackgroundWalk::PhraseStarted(double lengthSeconds) {
  ++playsOfCurrent_;
  untilNext_ = std::max(lengthSeconds, 0.0) + distance_;
}

void BackgroundWalk::PhraseStopped() { untilNext_ = 0; }

void BackgroundWalk::SetAvailable(bool available) { available_ = available; }

void BackgroundWalk::SetInBackground(bool inBackground) { inBackground_ = inBackground; }

bool BackgroundWalk::Walking() const { return available_ && inBackground_ && !timerEnded_; }

void BackgroundWalk::Advance(double seconds) {
  if (seconds <= 0) return;
  if (!inBackground_ || timerAmount_ <= 0 || timerEnded_) {
    AdvanceWalk(seconds, true);
    return;
  }
  const double left = timerAmount_ - timerSpent_;
  if (seconds < left) {
    timerSpent_ += seconds;
    AdvanceWalk(seconds, true);
    return;
  }
  // Walk only up to the moment the timer runs out: a phrase due at that very moment does not start.
  AdvanceWalk(std::max(left, 0.0), false);
  timerSpent_ = timerAmount_;
  timerEnded_ = true;
  if (stopPhrase) stopPhrase();
  if (onTimerEnd) onTimerEnd();
}

void BackgroundWalk::AdvanceWalk(double seconds, bool startAtTheEnd) {
  untilNext_ -= seconds;
  if (!Walking()) {
    // Time spent in the foreground is not owed to the walk afterwards.
    untilNext_ = std::max(untilNext_, 0.0);
    return;
  }
  // A long step may owe several phrases; each starts as late as it was due.
  while (untilNext_ < 0 || (startAtTheEnd && untilNext_ == 0)) {
    const double before = untilNext_;
    StartNext();
    // Nothing to play, or phrases of no length with no pause: one start per step.
    if (untilNext_ <= before) {
      untilNext_ = 0;
      return;
    }
  }
}

void BackgroundWalk::StartNext() {
  const int count = static_cast<int>(paths_.size());
  const bool currentPlayable = current_ >= 0 && current_ < count && !IsExcluded(current_);
  const bool repeat = currentPlayable && playsOfCurrent_ < repeatCount_;
  const int index = repeat ? current_ : NextIndex();
  if (index < 0) return;
  // A phrase chosen anew begins its round of plays, even when the rule chose the same one again.
  if (!repeat) playsOfCurrent_ = 0;
  current_ = index;
  // Heard once per round, as the screen counts it: its repeats add nothing.
  if (playsOfCurrent_ == 0) played_.push_back(index);
  ++playsOfCurrent_;
  const double length = playPhrase ? playPhrase(index, paths_[index]) : 0;
  untilNext_ += std::max(length, 0.0) + distance_;
}

bool BackgroundWalk::IsExcluded(int index) const { return std::ranges::find(excluded_, index) != excluded_.end(); }

int BackgroundWalk::NextIndex() const {
  const int count = static_cast<int>(paths_.size());
  // Favourites arrive only when the user chose to hear nothing else: they are played in
  // turn after the current phrase, a single one over and over, as on the screen.
  std::vector<int> favourites;
  for (int i : favourites_) {
    if (i >= 0 && i < count) favourites.push_back(i);
  }
  if (favourites.size() == 1) return favourites.front();
  if (!favourites.empty()) {
    std::ranges::sort(favourites);
    const auto after = std::ranges::upper_bound(favourites, current_);
    if (after != favourites.end()) return *after;
    if (favourites.front() < current_) return favourites.front();
  }
  for (int i = std::max(current_ + 1, 0); i < count; ++i) {
    if (!IsExcluded(i)) return i;
  }
  for (int i = 0; i < std::min(current_, count); ++i) {
    if (!IsExcluded(i)) return i;
  }
  if (current_ >= 0 && current_ < count && !IsExcluded(current_)) return current_;
  return -1;
}

}  // namespace platform
