#include "platform/simulated_native_player.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "platform/local_notifications.h"
#include "platform/native_player.h"
#include "platform/native_player_host.h"
#include "platform/permissions.h"

namespace platform {
namespace {

constexpr const char* LogPrefix = "NativePlayer: ";

engine::AudioType TypeOf(const std::string& path) {
  std::string lower = path;
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.ends_with(".mp3")) return engine::AudioType::MPEG;
  if (lower.ends_with(".ogg")) return engine::AudioType::OGGVORBIS;
  return engine::AudioType::WAV;
}

std::string Address(const std::string& path) {
  if (path.starts_with("file://")) return path;
  return "file://" + (path.starts_with("/") ? path : "/" + path);
}

// The indices arrive as decimal texts; one that is not a number is left out with a log line.
std::vector<int> Indices(const std::vector<std::string>& texts, const char* what) {
  std::vector<int> out;
  for (const auto& text : texts) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
      engine::Log::Warning(std::string(LogPrefix) + "the " + what + " index \"" + text + "\" is not a number");
      continue;
    }
    out.push_back(value);
  }
  return out;
}

engine::Routine PlayWhenLoaded(engine::Task<std::shared_ptr<engine::AudioClip>> load,
                               std::function<void(std::shared_ptr<engine::AudioClip>)> play, std::string path) {
  try {
    play(co_await load);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(LogPrefix) + "cannot play " + path + ": " + e.what());
  }
}

}  // namespace

SimulatedNativePlayer& SimulatedNativePlayer::Shared() {
  static SimulatedNativePlayer player;
  return player;
}

SimulatedNativePlayer::SimulatedNativePlayer() { ConnectWalk(); }

void SimulatedNativePlayer::ConnectWalk() {
  walk_.playPhrase = [this](int, const std::string& path) { return PlayFile(path); };
  walk_.stopPhrase = [this] {
    ++voiceRequest_;
    phrasePath_.clear();
    if (voice_) voice_->Stop();
  };
  walk_.onTimerEnd = [this] {
    engine::Log::Info(std::string(LogPrefix) + "the sleep timer ran out");
    StopBackgroundMusic();
  };
}

void SimulatedNativePlayer::EnsureHost() {
  if (host_) return;
  auto object = engine::GameObject::Create("SimulatedNativePlayer");
  host_ = object->AddComponent<NativePlayerHost>(*this);
  voice_ = object->AddComponent<engine::AudioSource>();
  music_ = object->AddComponent<engine::AudioSource>();
  music_->loop = true;
  voice_->volume = voiceVolume_;
  music_->volume = musicVolume_;
  engine::SceneManager::PersistentScene().AddRoot(std::move(object));
}

void SimulatedNativePlayer::HostDestroyed(NativePlayerHost* host) {
  if (host != host_) return;
  host_ = nullptr;
  voice_ = nullptr;
  music_ = nullptr;
  musicLoading_ = false;
  phrasePath_.clear();
}

void SimulatedNativePlayer::Reset() {
  if (host_) engine::GameObject::Destroy(host_->gameObject());
  HostDestroyed(host_);
  walk_ = BackgroundWalk();
  ConnectWalk();
  voiceVolume_ = musicVolume_ = 1;
  musicPath_.clear();
  DestroyBackgroundMusicMetadata();
  focusRequestActive_ = true;
  paused_ = unfocused_ = false;
  ++voiceRequest_;
  ++musicRequest_;
  notificationPermission = 0;
  notificationSettingsOpened = 0;
  feedbackDialogsShown = 0;
}

void SimulatedNativePlayer::SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                                        const std::vector<std::string>& blackIds,
                                        const std::vector<std::string>& favoriteIds) {
  EnsureHost();
  walk_.SetCategory(paths, categoryName, Indices(blackIds, "excluded"), Indices(favoriteIds, "favourite"));
  engine::Log::Info(std::string(LogPrefix) + "category \"" + categoryName + "\" with " + std::to_string(paths.size()) +
                    " phrases");
}

void SimulatedNativePlayer::SetIsBackgroundAvailable(bool available) {
  EnsureHost();
  walk_.SetAvailable(available);
}

void SimulatedNativePlayer::SetCurrentVoiceIndex(int index) { walk_.SetCurrentIndex(index); }

double SimulatedNativePlayer::PlayPhrase(const std::string& path) {
  const double length = PlayFile(path);
  walk_.PhraseStarted(std::max(length, 0.0));
  return std::max(length, 0.0);
}

double SimulatedNativePlayer::PlayFile(const std::string& path) {
  EnsureHost();
  const unsigned request = ++voiceRequest_;
  voice_->Stop();
  phrasePath_ = path;
  auto load = engine::AudioClip::Load(Address(path), TypeOf(path));
  if (load.IsDone()) {
    try {
      auto clip = load.Result();
      voice_->clip = clip;
      voice_->Play();
      return clip->length();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(LogPrefix) + "cannot play " + path + ": " + e.what());
      phrasePath_.clear();
      return 0;
    }
  }
  // A clip still loading plays when it is ready; the walk then learns its length.
  host_->StartRoutine(PlayWhenLoaded(
      std::move(load),
      [this, request](std::shared_ptr<engine::AudioClip> clip) {
        if (request != voiceRequest_ || !voice_) return;
        voice_->clip = clip;
        voice_->Play();
        walk_.LengthKnown(clip->length());
      },
      path));
  return -1;
}

void SimulatedNativePlayer::StopPhrase() {
  ++voiceRequest_;
  phrasePath_.clear();
  if (voice_) voice_->Stop();
  walk_.PhraseStopped();
}

void SimulatedNativePlayer::SetVoiceVolume(float volume) {
  voiceVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (voice_) voice_->volume = voiceVolume_;
}

void SimulatedNativePlayer::SetMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (music_) music_->volume = musicVolume_;
}

void SimulatedNativePlayer::SetPhrasesDistance(double seconds) { walk_.SetDistance(seconds); }

void SimulatedNativePlayer::SetRepeatPhraseCount(int count) { walk_.SetRepeatCount(count); }

void SimulatedNativePlayer::SetTimerAmount(double amountSeconds, double spentSeconds) {
  walk_.SetTimer(amountSeconds, spentSeconds);
}

int SimulatedNativePlayer::GetPlayedPhrasesIndex(int i) const {
  const auto& played = walk_.Played();
  return i >= 0 && i < static_cast<int>(played.size()) ? played[i] : -1;
}

void SimulatedNativePlayer::StartBackgroundMusic(const std::string& path) {
  EnsureHost();
  const unsigned request = ++musicRequest_;
  music_->Stop();
  musicPath_ = path;
  auto play = [this, request](std::shared_ptr<engine::AudioClip> clip) {
    if (request != musicRequest_ || !music_) return;
    musicLoading_ = false;
    music_->clip = std::move(clip);
    music_->loop = true;
    music_->Play();
  };
  auto load = engine::AudioClip::Stream(Address(path), TypeOf(path));
  if (load.IsDone()) {
    try {
      play(load.Result());
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(LogPrefix) + "cannot play " + path + ": " + e.what());
      musicPath_.clear();
    }
    return;
  }
  musicLoading_ = true;
  host_->StartRoutine(PlayWhenLoaded(std::move(load), play, path));
}

void SimulatedNativePlayer::StopBackgroundMusic() {
  ++musicRequest_;
  musicLoading_ = false;
  musicPath_.clear();
  if (!music_) return;
  music_->Stop();
  // A destroyed phone player has no track: no duration, no position.
  music_->clip.reset();
}

bool SimulatedNativePlayer::IsBackgroundPlaying() const { return musicLoading_ || (music_ && music_->isPlaying()); }

double SimulatedNativePlayer::GetBackgroundMusicCurrentTime() const {
  return music_ && music_->clip ? music_->time() : 0;
}

double SimulatedNativePlayer::GetBackgroundMusicDuration() const {
  return music_ && music_->clip ? music_->clip->length() : 0;
}

void SimulatedNativePlayer::SetBackgroundMusicCurrentTime(double seconds) {
  if (!music_ || !music_->clip) return;
  music_->SetTime(std::clamp(seconds, 0.0, music_->clip->length()));
}

void SimulatedNativePlayer::SetBackgroundMusicMetadata(const std::string& bgMusicName,
                                                       const std::string& categoryName) {
  musicTitle_ = bgMusicName;
  musicSubtitle_ = categoryName;
}

void SimulatedNativePlayer::DestroyBackgroundMusicMetadata() {
  musicTitle_.clear();
  musicSubtitle_.clear();
}

void SimulatedNativePlayer::ChangeIsFocusRequestActive(bool active) { focusRequestActive_ = active; }

int SimulatedNativePlayer::checkNotificationPermission() {
  // Once the user has allowed notifications the host says so (2); before, what was set for it.
  const bool granted = CurrentPlatform() == RuntimePlatform::Android &&
                       Permissions::State(LocalNotifications::Permission) == PermissionState::Granted;
  const int status = granted ? 2 : notificationPermission;
  engine::Log::Info(std::string(LogPrefix) + "notification permission " + std::to_string(status));
  return status;
}

void SimulatedNativePlayer::openNotificationSettings() {
  ++notificationSettingsOpened;
  engine::Log::Info(std::string(LogPrefix) + "the notification settings would open here");
}

void SimulatedNativePlayer::ShowFeedbackDialog() {
  ++feedbackDialogsShown;
  engine::Log::Info(std::string(LogPrefix) + "the rating dialog would show here");
}

void SimulatedNativePlayer::OnApplicationPause(bool paused) {
  paused_ = paused;
  UpdateBackground();
}

void SimulatedNativePlayer::OnApplicationFocus(bool focused) {
  unfocused_ = !focused;
  UpdateBackground();
}

// Android leaves the foreground when paused; iOS also when it loses focus.
void SimulatedNativePlayer::UpdateBackground() {
  const bool background = paused_ || (CurrentPlatform() == RuntimePlatform::IPhonePlayer && unfocused_);
  if (background == walk_.InBackground()) return;
  walk_.SetInBackground(background);
  engine::Log::Info(std::string(LogPrefix) + (background ? "in the background" : "in the foreground"));
}

void SimulatedNativePlayer::Advance(double seconds) { walk_.Advance(seconds); }

}  // namespace platform
