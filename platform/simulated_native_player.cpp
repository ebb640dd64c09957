/*
 * Plays phrases and looping music through two audio sources, and passes phrase, timer and
 * background state to a BackgroundWalk, which calls back to start and stop phrases. EnsureHost
 * creates the scene object that carries the sources; calls that start sound go through it first,
 * while the volume setters work without it and keep their values. Clips may load at once or later,
 * so voice and music each have a request number, and a late clip plays only if its number is still
 * the current one.
 */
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

// Matches the ending on a lowercase copy, so "A.MP3" counts as MPEG; an unknown or absent ending
// is taken as WAV.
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
    // from_chars stops at the first character that does not fit, so the end has to be checked as
    // well: "12a" reads as 12 but is left out. Empty text and numbers too large for an int set the
    // error.
    if (error != std::errc() || end != text.data() + text.size()) {
      engine::Log::Warning(std::string(LogPrefix) + "the " + what + " index \"" + text + "\" is not a number");
      continue;
    }
    out.push_back(value);
  }
  return out;
}

// The parameters are taken by value because a coroutine can outlive the call that started it; they
// live in its frame until the clip is there. Errors from the load and from play both end in the
// log.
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
  // Hands on PlayFile's raw result, so the walk sees -1 for a clip still loading. PlayPhrase would
  // also report the start back to the walk.
  walk.playPhrase = [this](int, const std::string& path) { return PlayFile(path); };
  // Stops the voice directly instead of calling StopPhrase, which would report back to the walk
  // through PhraseStopped.
  walk.stopPhrase = [this] {
    ++voiceRequest;
    phrasePath.clear();
    if (voice) voice->Stop();
  };
  walk.onTimerEnd = [this] {
    engine::Log::Info(std::string(LogPrefix) + "the sleep timer ran out");
    StopBackgroundMusic();
  };
}

// Does nothing while a host exists. Volumes set earlier were kept in the fields and are applied to
// the new sources here. The scene takes over the object, and the three pointers only refer into
// it.
void SimulatedNativePlayer::EnsureHost() {
  if (host) return;
  auto object = engine::GameObject::Create("SimulatedNativePlayer");
  host = object->AddComponent<NativePlayerHost>(*this);
  voice = object->AddComponent<engine::AudioSource>();
  music = object->AddComponent<engine::AudioSource>();
  music->loop = true;
  voice->volume = voiceVolume;
  music->volume = musicVolume;
  engine::SceneManager::PersistentScene().AddRoot(std::move(object));
}

void SimulatedNativePlayer::HostDestroyed(NativePlayerHost* destroyed) {
  // A notice from an earlier host must not clear the pointers to a newer one.
  if (destroyed != host) return;
  host = nullptr;
  voice = nullptr;
  music = nullptr;
  musicLoading = false;
  phrasePath.clear();
}

void SimulatedNativePlayer::Reset() {
  if (host) engine::GameObject::Destroy(host->gameObject());
  // Clears the pointers at once, so the rest does not depend on when the destroyed object reports;
  // a later notice from it no longer matches host.
  HostDestroyed(host);
  walk = BackgroundWalk();
  // The assignment replaced the callbacks too, so they are set again.
  ConnectWalk();
  voiceVolume = musicVolume = 1;
  DestroyBackgroundMusicMetadata();
  focusRequestActive = true;
  paused = unfocused = false;
  // Counted on instead of set to 0, so that a load begun before the reset cannot match a later
  // request.
  ++voiceRequest;
  ++musicRequest;
  notificationPermission = 0;
  notificationSettingsOpened = 0;
  feedbackDialogsShown = 0;
}

void SimulatedNativePlayer::SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                                        const std::vector<std::string>& blackIds,
                                        const std::vector<std::string>& favoriteIds) {
  EnsureHost();
  walk.SetCategory(paths, categoryName, Indices(blackIds, "excluded"), Indices(favoriteIds, "favourite"));
  engine::Log::Info(std::string(LogPrefix) + "category \"" + categoryName + "\" with " + std::to_string(paths.size()) +
                    " phrases");
}

void SimulatedNativePlayer::SetIsBackgroundAvailable(bool available) {
  EnsureHost();
  walk.SetAvailable(available);
}

void SimulatedNativePlayer::SetCurrentVoiceIndex(int index) { walk.SetCurrentIndex(index); }

double SimulatedNativePlayer::PlayPhrase(const std::string& path) {
  const double length = PlayFile(path);
  // A failed file and one still loading both count as 0 here; for the second the walk gets the
  // real length later through LengthKnown.
  walk.PhraseStarted(std::max(length, 0.0));
  return std::max(length, 0.0);
}

double SimulatedNativePlayer::PlayFile(const std::string& path) {
  EnsureHost();
  // Taking a new number first makes an earlier load still under way outdated.
  const unsigned request = ++voiceRequest;
  voice->Stop();
  phrasePath = path;
  auto load = engine::AudioClip::Load(Address(path), TypeOf(path));
  if (load.IsDone()) {
    try {
      auto clip = load.Result();
      voice->clip = clip;
      voice->Play();
      return clip->length();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(LogPrefix) + "cannot play " + path + ": " + e.what());
      phrasePath.clear();
      return 0;
    }
  }
  // A clip still loading plays when it is ready; the walk then learns its length.
  host->StartRoutine(PlayWhenLoaded(
      std::move(load),
      [this, request](std::shared_ptr<engine::AudioClip> clip) {
        // A newer start or a stop has changed the number, or the host is gone and voice is null;
        // the clip is dropped then.
        if (request != voiceRequest || !voice) return;
        voice->clip = clip;
        voice->Play();
        walk.LengthKnown(clip->length());
      },
      path));
  return -1;
}

void SimulatedNativePlayer::StopPhrase() {
  ++voiceRequest;
  phrasePath.clear();
  if (voice) voice->Stop();
  walk.PhraseStopped();
}

void SimulatedNativePlayer::SetVoiceVolume(float volume) {
  voiceVolume = std::clamp(volume, 0.0f, 1.0f);
  if (voice) voice->volume = voiceVolume;
}

void SimulatedNativePlayer::SetMusicVolume(float volume) {
  musicVolume = std::clamp(volume, 0.0f, 1.0f);
  if (music) music->volume = musicVolume;
}

void SimulatedNativePlayer::SetPhrasesDistance(double seconds) { walk.SetDistance(seconds); }

void SimulatedNativePlayer::SetRepeatPhraseCount(int count) { walk.SetRepeatCount(count); }

void SimulatedNativePlayer::SetTimerAmount(double amountSeconds, double spentSeconds) {
  walk.SetTimer(amountSeconds, spentSeconds);
}

int SimulatedNativePlayer::GetPlayedPhrasesIndex(int i) const {
  const auto& played = walk.Played();
  return i >= 0 && i < static_cast<int>(played.size()) ? played[i] : -1;
}

void SimulatedNativePlayer::StartBackgroundMusic(const std::string& path) {
  EnsureHost();
  const unsigned request = ++musicRequest;
  music->Stop();
  // Serves both a stream that is ready at once and one that comes later. The number checked is the
  // music's own, so phrases and music do not cancel each other.
  auto play = [this, request](std::shared_ptr<engine::AudioClip> clip) {
    if (request != musicRequest || !music) return;
    musicLoading = false;
    music->clip = std::move(clip);
    music->loop = true;
    music->Play();
  };
  auto load = engine::AudioClip::Stream(Address(path), TypeOf(path));
  if (load.IsDone()) {
    try {
      play(load.Result());
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(LogPrefix) + "cannot play " + path + ": " + e.what());
    }
    return;
  }
  // Makes IsBackgroundPlaying answer true while the stream is still loading; the play function or
  // a stop clears it.
  musicLoading = true;
  host->StartRoutine(PlayWhenLoaded(std::move(load), play, path));
}

void SimulatedNativePlayer::StopBackgroundMusic() {
  // Comes before the null check so that a pending load is cancelled even without a source.
  ++musicRequest;
  musicLoading = false;
  if (!music) return;
  music->Stop();
  // A destroyed phone player has no track: no duration, no position.
  music->clip.reset();
}

bool SimulatedNativePlayer::IsBackgroundPlaying() const { return musicLoading || (music && music->isPlaying()); }

double SimulatedNativePlayer::GetBackgroundMusicCurrentTime() const { return music && music->clip ? music->time() : 0; }

double SimulatedNativePlayer::GetBackgroundMusicDuration() const {
  return music && music->clip ? music->clip->length() : 0;
}

void SimulatedNativePlayer::SetBackgroundMusicCurrentTime(double seconds) {
  if (!music || !music->clip) return;
  // Keeps the position within the track: 500 in a clip of 180 seconds becomes 180, and a negative
  // one becomes 0.
  music->SetTime(std::clamp(seconds, 0.0, music->clip->length()));
}

void SimulatedNativePlayer::SetBackgroundMusicMetadata(const std::string& bgMusicName,
                                                       const std::string& categoryName) {
  musicTitle = bgMusicName;
  musicSubtitle = categoryName;
}

void SimulatedNativePlayer::DestroyBackgroundMusicMetadata() {
  musicTitle.clear();
  musicSubtitle.clear();
}

void SimulatedNativePlayer::ChangeIsFocusRequestActive(bool active) { focusRequestActive = active; }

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

void SimulatedNativePlayer::OnApplicationPause(bool pausing) {
  paused = pausing;
  UpdateBackground();
}

void SimulatedNativePlayer::OnApplicationFocus(bool focused) {
  unfocused = !focused;
  UpdateBackground();
}

// Android leaves the foreground when paused; iOS also when it loses focus.
void SimulatedNativePlayer::UpdateBackground() {
  // The two flags are kept apart because pause and focus events arrive separately: on iOS both
  // must clear before the player counts as in the foreground again.
  const bool background = paused || (CurrentPlatform() == RuntimePlatform::IPhonePlayer && unfocused);
  // Events that do not change the result are not passed on, so the walk and the log see changes
  // only.
  if (background == walk.InBackground()) return;
  walk.SetInBackground(background);
  engine::Log::Info(std::string(LogPrefix) + (background ? "in the background" : "in the foreground"));
}

void SimulatedNativePlayer::Advance(double seconds) { walk.Advance(seconds); }

}  // namespace platform
