/*
 * Passes sound requests to the background player in use and carries a listening across a stay in
 * the background. Player() makes the choice for each request, so the forwarding methods keep no
 * playback state of their own. The pause and focus callbacks both lead to OnLeaveForeground and
 * OnReturnForeground, and the player's LeavesOn() decides which of the two callbacks counts. On
 * return the player's results flow into ProgressManager, PathFollowerState and TimerManager before
 * the listening's own wake-up event is raised.
 */
#include "app/audio/sounds_controller.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "app/audio/path_follower_state.h"
#include "app/audio/timer_manager.h"
#include "app/content/data_service.h"
#include "app/prefs/prefs_service.h"
#include "app/state/progress_manager.h"
#include "engine/core/log.h"
#include "engine/files/files.h"

namespace app {
namespace {

// The size test must come first: for "a" and ".mp3" the unsigned 1 - 4 would wrap to a huge offset
// and substr would throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

void SoundsController::Awake() {
  // An object that fails to claim the instance stops here, without audio sources and with its
  // desktop player unattached.
  if (!ClaimInstance(false)) return;
  // Reaching the phone's player now lets it hear the first departure too.
  currentActivity = platform::NativeBackgroundPlayer();
  source = gameObject()->AddComponent<engine::AudioSource>();
  source->loop = true;
  source->playOnAwake = false;
  voiceSource = gameObject()->AddComponent<engine::AudioSource>();
  voiceSource->loop = false;
  voiceSource->playOnAwake = false;
  // Comes last because the desktop player is handed both source pointers, which are null until the
  // lines above have run.
  desktop.Attach(this, source, voiceSource);
}

void SoundsController::OnDestroy() { ReleaseInstance(); }

// The native player is looked up again on each call, not taken from currentActivity; a null result
// selects the desktop player.
platform::BackgroundPlayer& SoundsController::Player() {
  if (auto* native = platform::NativeBackgroundPlayer()) return *native;
  return desktop;
}

void SoundsController::SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                                   const std::string& categoryId, const std::vector<int>& blackIds,
                                   const std::vector<int>& favoriteIds) {
  // The player is not given the id, so it is kept here for OnReturnForeground to credit the played
  // phrases to the right category.
  currentCategoryId = categoryId;
  Player().SetCategory(paths, categoryName, blackIds, favoriteIds);
}

void SoundsController::SetCurrentPhraseIndex(int currentVoiceIndex) {
  Player().SetCurrentVoiceIndex(currentVoiceIndex);
}

// Both parameters are taken by value because the routine resumes a frame later, when the caller's
// own arguments may be gone.
engine::Routine SoundsController::PlayPhraseOneShot(std::string path, std::function<void(float)> durationCallback) {
  co_await engine::NextFrame();
  Player().PlayPhrase(path, std::move(durationCallback));
}

void SoundsController::StopPhrase() { Player().StopPhrase(); }

// Sends the same zero timer amounts that OnLeaveForeground sends when no sleep timer runs. The
// stored category id is left as it was.
void SoundsController::StopCategory() {
  SetBackgroundAvailability(false);
  SetTimerOffAmount(0, 0);
}

void SoundsController::SetBackgroundAvailability(bool state) { Player().SetIsBackgroundAvailable(state); }

void SoundsController::SetMusicVolume(float volume) { Player().SetMusicVolume(volume); }

void SoundsController::SetVoiceVolume(float volume) { Player().SetVoiceVolume(volume); }

// Divides by a floating 1000 so that the fraction survives: 2500 becomes 2.5, where an integer
// division would give 2.
void SoundsController::SetVoiceTimeDistance(int time) { Player().SetPhrasesDistance(time / 1000.0); }

void SoundsController::SetRepeatPhraseCount(int count) { Player().SetRepeatPhraseCount(count); }

void SoundsController::SetTimerOffAmount(float timerOffAmount, float timerOffSpent) {
  Player().SetTimerAmount(timerOffAmount, timerOffSpent);
}

void SoundsController::StartBackgroundMusic(const std::string& path) { Player().StartBackgroundMusic(path); }

void SoundsController::StopBackgroundMusic() { Player().StopBackgroundMusic(); }

bool SoundsController::IsBackgroundPlaying() { return Player().IsBackgroundPlaying(); }

float SoundsController::GetBackgroundMusicCurrentTime() { return Player().GetBackgroundMusicCurrentTime(); }

float SoundsController::GetBackgroundMusicDuration() { return Player().GetBackgroundMusicDuration(); }

void SoundsController::SetBackgroundMusicCurrentTime(float time) { Player().SetBackgroundMusicCurrentTime(time); }

void SoundsController::SetBackgroundMusicMetadata(const std::string& bgMusicName, const std::string& categoryName) {
  Player().SetBackgroundMusicMetadata(bgMusicName, categoryName);
}

void SoundsController::DestroyBackgroundMusicMetadata() { Player().DestroyBackgroundMusicMetadata(); }

void SoundsController::ChangeIsFocusRequestActive(bool state) { Player().ChangeIsFocusRequestActive(state); }

// Decides by the ending alone, ignoring case: "Rain.MP3" gives MPEG. A path with another ending,
// or with none, is taken as WAV.
engine::AudioType SoundsController::GetAudioFormat(const std::string& path) {
  std::string lower = path;
  // std::tolower needs a value that fits an unsigned char; the lambda's parameter type keeps bytes
  // above 127 from arriving as negative numbers.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (EndsWith(lower, ".mp3")) return engine::AudioType::MPEG;
  if (EndsWith(lower, ".ogg")) return engine::AudioType::OGGVORBIS;
  return engine::AudioType::WAV;
}

void SoundsController::OnApplicationPause(bool paused) {
  auto& player = Player();
  // Pause and focus events can both arrive for one departure. Acting just on the kind the player
  // names keeps the hand-over from running twice.
  if (player.LeavesOn() != platform::BackgroundPlayer::Departure::Pause) return;
  if (paused) {
    if (currentActivity) OnLeaveForeground();
    return;
  }
  OnReturnForeground(player.GetCurrentPhraseIndex(), player.GetTimerTimeSpentValue());
}

void SoundsController::OnApplicationFocus(bool focused) {
  auto& player = Player();
  if (player.LeavesOn() != platform::BackgroundPlayer::Departure::FocusLoss) return;
  if (!focused) {
    OnLeaveForeground();
    return;
  }
  OnReturnForeground(player.GetCurrentPhraseIndex(), player.GetTimerTimeSpentValue());
}

void SoundsController::OnLeaveForeground() {
  engine::Log::Info("SoundsController: leaving the foreground");
  StartDateTime = engine::WallClock::Now();
  SetRepeatPhraseCount(PrefsService::GetCommonPhrasePlayCounts());
  // The amount is the timer's whole length, not the time left: a 15-minute timer with two minutes
  // gone sends 900 and 120.
  if (TimerManager::timerStarted) {
    SetTimerOffAmount(TimerManager::GetCurrentTimeInSeconds(), TimerManager::GetCurrentTimeSpent());
  } else {
    SetTimerOffAmount(0, 0);
  }
}

void SoundsController::OnReturnForeground(int currentPhraseIndex, float timerTimeSpent) {
  using Seconds = std::chrono::duration<double>;
  // In floating seconds, so the minimum date before any departure does not overflow.
  const double totalSeconds = std::chrono::duration_cast<Seconds>(engine::WallClock::Now().time_since_epoch()).count() -
                              std::chrono::duration_cast<Seconds>(StartDateTime.time_since_epoch()).count();
  engine::Log::Info("SoundsController: back in the foreground");
  engine::Log::Info("totalSeconds: " + std::to_string(totalSeconds));
  // A stay shorter than two seconds counts as no absence: 1.9 raises no event and leaves the
  // player's list and the timer as they are. Before any departure the start is still the minimum
  // date, so the difference is huge and passes this test.
  if (totalSeconds < 2) return;
  OnWakeUp.Invoke(currentPhraseIndex);
  if (!PathFollowerState::isGameStarted) return;
  UpdateProgressAfterBackground(currentCategoryId);
  PathFollowerState::id = currentPhraseIndex;
  TimerManager::timeSpent = timerTimeSpent;
  // Raised last, so that listeners find the progress, the phrase id and the spent time already
  // brought up to date.
  OnCategoryWakeUp.Invoke();
}

void SoundsController::UpdateProgressAfterBackground(const std::string& categoryId) {
  auto& player = Player();
  if (!player.CountsPlayedPhrases()) return;
  // Without the progress manager the player keeps its list, to be counted on a later return.
  auto* progress = ProgressManager::Instance;
  if (!progress) return;
  const int count = player.GetPlayedPhrasesCount();
  for (int i = 0; i < count; ++i) progress->UpdateProgress(categoryId, player.GetPlayedPhrasesIndex(i));
  // Cleared after the loop so that the next return does not count the same phrases again; one save
  // then covers the whole batch.
  player.ClearPlayedPhrasesList();
  progress->Save();
}

}  // namespace app
