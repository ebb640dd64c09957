#include "app/audio/sounds_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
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

using platform::RuntimePlatform;

std::vector<std::string> DecimalTexts(const std::vector<int>& values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (int value : values) texts.push_back(std::to_string(value));
  return texts;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

void SoundsController::Awake() {
  if (!ClaimInstance(false)) return;
  const auto running = platform::CurrentPlatform();
  if (running == RuntimePlatform::Android) currentActivity = &platform::Android();
  // Reaching the player now lets it hear the first loss of focus too.
  if (running == RuntimePlatform::IPhonePlayer) platform::Ios();
  source = gameObject()->AddComponent<engine::AudioSource>();
  source->loop = true;
  source->playOnAwake = false;
  voiceSource = gameObject()->AddComponent<engine::AudioSource>();
  voiceSource->loop = false;
  voiceSource->playOnAwake = false;
}

void SoundsController::OnDestroy() { ReleaseInstance(); }

platform::AndroidPlayer& SoundsController::Activity() {
  return currentActivity ? *currentActivity : platform::Android();
}

void SoundsController::SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                                   const std::string& categoryId, const std::vector<int>& blackIds,
                                   const std::vector<int>& favoriteIds) {
  categoryId_ = categoryId;
  switch (platform::CurrentPlatform()) {
    case RuntimePlatform::Android:
      Activity().SetCategory(paths, categoryName, DecimalTexts(blackIds), DecimalTexts(favoriteIds));
      break;
    case RuntimePlatform::IPhonePlayer:
      platform::Ios().SetCategory(paths, categoryName, DecimalTexts(blackIds), DecimalTexts(favoriteIds));
      break;
    case RuntimePlatform::Other: break;
  }
}

void SoundsController::SetCurrentPhraseIndex(int currentVoiceIndex) {
  const auto p = platform::CurrentPlatform();
  if (p == RuntimePlatform::Android) Activity().SetCurrentVoiceIndex(currentVoiceIndex);
  if (p == RuntimePlatform::IPhonePlayer) platform::Ios().SetCurrentVoiceIndex(currentVoiceIndex);
}

engine::Routine SoundsController::PlayPhraseOneShot(std::string path, std::function<void(float)> durationCallback) {
  co_await engine::NextFrame();
  switch (platform::CurrentPlatform()) {
    case RuntimePlatform::Android: {
      const float milliseconds = Activity().PlayPhrase(path);
      if (durationCallback) durationCallback(milliseconds / 1000);
      break;
    }
    case RuntimePlatform::IPhonePlayer: {
      const float seconds = platform::Ios().PlayPhrase(path);
      if (durationCallback) durationCallback(seconds);
      break;
    }
    case RuntimePlatform::Other:
      StopPhrase();
      // On the controller, so the phrase plays on even if the caller goes away.
      StartRoutine(PlayLocalPhrase(std::move(path), std::move(durationCallback)));
      break;
  }
}

engine::Routine SoundsController::PlayLocalPhrase(std::string path, std::function<void(float)> durationCallback) {
  if (!engine::FileExists(path)) {
    engine::Log::Info("No phrase files");
    co_return;
  }
  voiceSource->Stop();
  const unsigned request = phraseRequest_;
  auto clip = co_await engine::AudioClip::Load(DataService::ConvertLocalPart(path), GetAudioFormat(path));
  // A stop or a newer phrase came while this one loaded.
  if (request != phraseRequest_) co_return;
  voiceSource->clip = clip;
  voiceSource->Play();
  if (durationCallback) durationCallback(static_cast<float>(clip->length()));
}

void SoundsController::StopPhrase() {
  switch (platform::CurrentPlatform()) {
    case RuntimePlatform::Android: Activity().StopPhrase(); break;
    case RuntimePlatform::IPhonePlayer: platform::Ios().StopPhrase(); break;
    case RuntimePlatform::Other:
      ++phraseRequest_;
      if (voiceSource) voiceSource->Stop();
      break;
  }
}

void SoundsController::StopCategory() {
  SetBackgroundAvailability(false);
  SetTimerOffAmount(0, 0);
}

void SoundsController::SetBackgroundAvailability(bool state) {
  const auto p = platform::CurrentPlatform();
  if (p == RuntimePlatform::Android) Activity().SetIsBackgroundAvailable(state);
  if (p == RuntimePlatform::IPhonePlayer) platform::Ios().SetIsBackgroundAvailable(state);
}

void SoundsController::SetMusicVolume(float volume) {
  const auto p = platform::CurrentPlatform();
  if (p == RuntimePlatform::Android) Activity().SetMusicVolume(volume);
  if (p == RuntimePlatform::IPhonePlayer) platform::Ios().SetMusicVolume(volume);
}

void SoundsController::SetVoiceVolume(float volume) {
  const auto p = platform::CurrentPlatform();
  if (p == RuntimePlatform::Android) Activity().SetVoiceVolume(volume);
  if (p == RuntimePlatform::IPhonePlayer) platform::Ios().SetVoiceVolume(volume);
}

void SoundsController::SetVoiceTimeDistance(int time) {
  const auto p = platform::CurrentPlatform();
  if (p == RuntimePlatform::Android) Activity().SetPhrasesDistance(time);
  if (p == RuntimePlatform::IPhonePlayer) platform::Ios().SetPhrasesDistance(static_cast<float>(time));
}

void SoundsController::SetRepeatPhraseCount(int count) {
  const auto p = platform::CurrentPlatform();
  if (p == RuntimePlatform::Android) Activity().SetRepeatPhraseCount(count);
  if (p == RuntimePlatform::IPhonePlayer) platform::Ios().SetRepeatPhraseCount(count);
}

void SoundsController::SetTimerOffAmount(float timerOffAmount, float timerOffSpent) {
  const auto p = platform::CurrentPlatform();
  if (p == RuntimePlatform::Android) Activity().SetTimerAmount(timerOffAmount, timerOffSpent);
  if (p == RuntimePlatform::IPhonePlayer) platform::Ios().SetTimerAmount(timerOffAmount, timerOffSpent);
}

void SoundsController::StartBackgroundMusic(const std::string& path) {
  const auto p = platform::CurrentPlatform();
  if (p == RuntimePlatform::Android) Activity().StartBackgroundMusic(path);
  if (p == RuntimePlatform::IPhonePlayer) platform::Ios().StartBackgroundMusic(path);
}

void SoundsController::StopBackgroundMusic() {
  const auto p = platform::CurrentPlatform();
  if (p == RuntimePlatform::Android) Activity().StopBackgroundMusic();
  if (p == RuntimePlatform::IPhonePlayer) platform::Ios().DestroyBackgroundMusic();
}

bool SoundsController::IsBackgroundPlaying() {
  switch (platform::CurrentPlatform()) {
    case RuntimePlatform::Android: return Activity().IsBackgroundPlaying();
    case RuntimePlatform::IPhonePlayer: return platform::Ios().IsBackgroundPlaying();
    case RuntimePlatform::Other: break;
  }
  return source && source->isPlaying();
}

float SoundsController::GetBackgroundMusicCurrentTime() {
  switch (platform::CurrentPlatform()) {
    case RuntimePlatform::Android: return static_cast<float>(Activity().GetBackgroundMusicCurrentTime());
    case RuntimePlatform::IPhonePlayer: return static_cast<float>(platform::Ios().GetBackgroundMusicCurrentTime());
    case RuntimePlatform::Other: break;
  }
  return source ? static_cast<float>(source->time()) : 0;
}

float SoundsController::GetBackgroundMusicDuration() {
  switch (platform::CurrentPlatform()) {
    case RuntimePlatform::Android: return static_cast<float>(Activity().GetBackgroundMusicDuration());
    case RuntimePlatform::IPhonePlayer: return static_cast<float>(platform::Ios().GetBackgroundMusicDuration());
    case RuntimePlatform::Other: break;
  }
  return source && source->clip ? static_cast<float>(source->clip->length()) : 0;
}

void SoundsController::SetBackgroundMusicCurrentTime(float time) {
  switch (platform::CurrentPlatform()) {
    case RuntimePlatform::Android: Activity().SetBackgroundMusicCurrentTime(static_cast<int>(std::ceil(time))); break;
    case RuntimePlatform::IPhonePlayer: platform::Ios().SetBackgroundMusicCurrentTime(time); break;
    case RuntimePlatform::Other:
      if (source) source->SetTime(time);
      break;
  }
}

void SoundsController::SetBackgroundMusicMetadata(const std::string& bgMusicName, const std::string& categoryName) {
  if (platform::CurrentPlatform() == RuntimePlatform::IPhonePlayer)
    platform::Ios().SetBackgroundMusicMetadata(bgMusicName, categoryName);
}

void SoundsController::DestroyBackgroundMusicMetadata() {
  if (platform::CurrentPlatform() == RuntimePlatform::IPhonePlayer) platform::Ios().DestroyBackgroundMusicMetadata();
}

void SoundsController::ChangeIsFocusRequestActive(bool state) {
  if (platform::CurrentPlatform() == RuntimePlatform::Android) Activity().ChangeIsFocusRequestActive(state);
}

engine::AudioType SoundsController::GetAudioFormat(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (EndsWith(lower, ".mp3")) return engine::AudioType::MPEG;
  if (EndsWith(lower, ".ogg")) return engine::AudioType::OGGVORBIS;
  return engine::AudioType::WAV;
}

void SoundsController::OnApplicationPause(bool paused) {
  if (platform::CurrentPlatform() != RuntimePlatform::Android) return;
  if (paused) {
    if (currentActivity) OnLeaveForeground();
    return;
  }
  auto& player = Activity();
  OnReturnForeground(player.GetCurrentPhraseIndex(), player.GetTimerTimeSpentValue());
}

void SoundsController::OnApplicationFocus(bool focused) {
  if (platform::CurrentPlatform() != RuntimePlatform::IPhonePlayer) return;
  if (!focused) {
    OnLeaveForeground();
    return;
  }
  auto& player = platform::Ios();
  OnReturnForeground(player.GetCurrentPhraseIndex(), player.GetTimerTimeSpentValue());
}

void SoundsController::OnLeaveForeground() {
  engine::Log::Info("SoundsController: leaving the foreground");
  StartDateTime = engine::WallClock::Now();
  SetRepeatPhraseCount(PrefsService::GetCommonPhrasePlayCounts());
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
  if (totalSeconds < 2) return;
  if (!OnWakeUp.Empty()) OnWakeUp.Invoke(currentPhraseIndex);
  if (!PathFollowerState::isGameStarted) return;
  UpdateProgressAfterBackground(categoryId_);
  PathFollowerState::id = currentPhraseIndex;
  TimerManager::timeSpent = timerTimeSpent;
  if (!OnCategoryWakeUp.Empty()) OnCategoryWakeUp.Invoke();
}

void SoundsController::UpdateProgressAfterBackground(const std::string& categoryId) {
  if (platform::CurrentPlatform() != RuntimePlatform::Android) return;
  // Without the progress manager the player keeps its list, to be counted on a later return.
  auto* progress = ProgressManager::Instance;
  if (!progress) return;
  auto& player = Activity();
  const int count = player.GetPlayedPhrasesCount();
  for (int i = 0; i < count; ++i) progress->UpdateProgress(categoryId, player.GetPlayedPhrasesIndex(i));
  player.ClearPlayedPhrasesList();
  progress->Save();
}

}  // namespace app
