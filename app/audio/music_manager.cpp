/*
 * Plays the background track while a listening runs or the music panel is open, fetching it first
 * when it is not on disk. Events lead to InitMusic or StopMusic; InitMusic picks the address and
 * LoadMusic either plays the stored file or starts DownloadMusic, which plays it once complete.
 * Both ways end in PlayMusic, which uses the native player on phones and the engine channel
 * elsewhere. Pending starts are held in playRoutines so a stop can reach them; request and
 * loadingUrl describe the latest download for a cancel.
 */
#include "app/audio/music_manager.h"

#include <exception>
#include <optional>
#include <utility>

#include "app/audio/following_events.h"
#include "app/audio/music_events.h"
#include "app/audio/path_follower_state.h"
#include "app/audio/psychologist_events.h"
#include "app/audio/sounds_controller.h"
#include "app/audio/voice_packs.h"
#include "app/content/data_service.h"
#include "app/net/action_log_events.h"
#include "app/prefs/prefs_service.h"
#include "app/state/receiver_events.h"
#include "app/ui/main_loadings_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/native_player.h"

namespace app {

// Fixed for the object's life, so the platform must be settled before this object is created.
MusicManager::MusicManager() : isMobiles(platform::CurrentPlatform() != platform::RuntimePlatform::Other) {}

void MusicManager::Awake() { Instance = this; }

void MusicManager::Start() {
  Subscribe(ReceiverEvents::OnCategoryListeningStarted, [this](const Category* c) { HandleInCategoryState(c); });
  Subscribe(FollowingEvents::OnGamePlayClosed, [this](const Category* c) { HandleInCategoryState(c); });
  Subscribe(MusicEvents::OnMusicIconClick, [this](const Music& music) { HandleMusicChoice(music); });
  Subscribe(MusicEvents::OnPanelOpenedState, [this](bool opened) { UpdateStateIfMusicPanel(opened); });
  Subscribe(PsychologistEvents::OnCategoryStarted, [this](const Category* c) { HandleInCategoryState(c); });
  // Read once: the sounds controller must have its channel ready by now, or playback without a
  // native player stays silent.
  if (SoundsController::Instance) source = SoundsController::Instance->source;
}

void MusicManager::OnDestroy() {
  if (request) request->Abort();
  if (Instance == this) Instance = nullptr;
}

// Without a slash the whole text is the name, as npos + 1 wraps to 0. An address ending in a slash
// gives an empty name, which GetPathDestinationByUrl refuses.
std::string MusicManager::GetFileNameByUrl(const std::string& url) { return url.substr(url.rfind('/') + 1); }

std::string MusicManager::GetPathDestinationByUrl(const std::string& url) {
  const std::string fileName = GetFileNameByUrl(url);
  if (!VoicePacks::IsSafeFileName(fileName, "music file name from " + url)) return {};
  return engine::JoinPath(engine::JoinPath(engine::PersistentDataPath(), "music"), fileName);
}

// The stored choice wins over the registry's default. With no stored choice DataService::Instance
// must be set; InitMusic checks this for itself before asking.
std::string MusicManager::GetDefaultMusicUrl() const {
  if (auto selected = PrefsService::GetSelectedMusicUrl()) return *selected;
  return DataService::Instance->GetDefaultMusicUrl();
}

void MusicManager::InitMusic() {
  if (auto selected = PrefsService::GetSelectedMusicUrl()) {
    LoadMusic(*selected, true, true);
    return;
  }
  if (!DataService::Instance || DataService::Instance->music().empty()) {
    engine::Log::Warning("No music in the content registry");
    return;
  }
  // The default is stored as the selection too, so the next call takes the branch above and keeps
  // this track even if the registry's default changes.
  LoadMusic(DataService::Instance->GetDefaultMusicUrl(), false, true);
}

void MusicManager::LoadMusic(const std::string& url, bool showLoading, bool setAsDefault) {
  const std::string path = GetPathDestinationByUrl(url);
  // Checked before the address is stored, so one without a usable file name never becomes the
  // selection.
  if (path.empty()) return;
  // Stored before the file is there, so a track whose download fails is tried again by the next
  // InitMusic.
  if (setAsDefault) PrefsService::SetSelectedMusicUrl(url);
  if (engine::FileExists(path)) {
    StartPlayRoutine(url);
  } else {
    StartRoutine(DownloadMusic(url, showLoading));
  }
}

// The reference stays in the list until StopMusic or HandleRequestCancel clears it, even when the
// routine has ended by itself.
void MusicManager::StartPlayRoutine(const std::string& url) { playRoutines.push_back(StartRoutine(PlayMusic(url))); }

// Takes the address by value, since the routine outlives the caller's string.
engine::Routine MusicManager::PlayMusic(std::string url) {
  co_await engine::WaitSeconds(0.5);
  const std::string path = GetPathDestinationByUrl(url);
  if (isMobiles) {
    if (SoundsController::Instance) SoundsController::Instance->StartBackgroundMusic(path);
    OnMusicLoaded.Invoke();
  } else {
    std::shared_ptr<engine::AudioClip> clip;
    try {
      // Streamed: a track of minutes is decoded as it plays, never whole on this thread.
      clip = co_await engine::AudioClip::Stream(DataService::ConvertLocalPart(path),
                                                SoundsController::GetAudioFormat(path));
    } catch (const std::exception& error) {
      // Nothing plays; the user sees the music stay silent, the log says why.
      engine::Log::Warning(std::string("Music could not be loaded: ") + error.what());
    }
    // After a failed load the clip is null: the channel keeps what it had and OnMusicLoaded is not
    // raised. Here listeners run before the sound begins, on phones after the native player was
    // asked to start.
    if (clip && source) {
      source->clip = clip;
      OnMusicLoaded.Invoke();
      source->Play();
    }
  }
  co_await engine::EndOfFrame();
}

engine::Routine MusicManager::DownloadMusic(std::string url, bool showLoading) {
  co_await engine::NextFrame();
  // Set before the request exists, so a cancel knows which file to remove.
  loadingUrl = url;
  // Written under a temporary name and renamed only once complete: a failed
  // or cancelled download never leaves a file that would count as the track.
  auto current = engine::HttpRequest::Get(url);
  current->DownloadToFile(GetPathDestinationByUrl(url));
  // The member lets a cancel or OnDestroy abort the transfer. The rest of this routine uses its
  // own pointer, so a newer download that replaces the member does not change which request is
  // watched here.
  request = current;
  engine::HttpClient::Instance().Send(current);
  co_await engine::NextFrame();

  // Only logs; control goes on, and the failure is handled after the loop.
  if (current->Outcome() == engine::HttpOutcome::ConnectionError) {
    engine::Log::Warning("Wrong saving the file  : <color=red>" + current->ErrorText() + "</color>");
  }
  co_await engine::NextFrame();

  // Only a chosen or stored track shows the overlay; the default's first download stays silent.
  auto overlay = [showLoading] { return showLoading ? MainLoadingsManager::Instance : nullptr; };
  // The overlay is looked up anew at each use, because it may have gone away between frames.
  if (auto* loadings = overlay()) {
    loadings->ShowLoading("", std::nullopt, [this] { HandleRequestCancel(); });
    loadings->SetProgress(0);
  }
  while (!current->IsDone()) {
    if (auto* loadings = overlay()) loadings->SetProgress(static_cast<float>(current->DownloadProgress()));
    co_await engine::NextFrame();
  }

  if (current->Outcome() == engine::HttpOutcome::Success) {
    if (auto* loadings = overlay()) loadings->HidePanel();
    StartPlayRoutine(url);
    co_return;
  }
  engine::Log::Warning("Music download failed: " + url + ": " + current->ErrorText());
  // The panel is not hidden here, so the user can read why the download failed.
  if (auto* loadings = overlay()) loadings->SetText(current->ErrorText());
}

void MusicManager::StopMusic() {
  // A track still waiting out its half second must not start after the stop.
  for (auto ref : playRoutines) StopRoutine(ref);
  playRoutines.clear();
  if (isMobiles) {
    if (SoundsController::Instance) SoundsController::Instance->StopBackgroundMusic();
  } else if (source) {
    source->Stop();
  }
}

// The choice is stored as the selection, so later listenings use it too.
void MusicManager::HandleMusicChoice(const Music& music) {
  LoadMusic(music.url, true, true);
  if (ActionLogEvents::instance) ActionLogEvents::instance->SendAction(ActionType::Change_bg_music, "", "", "");
}

// Serves both the start and the end of a listening: a null category means it ended.
void MusicManager::HandleInCategoryState(const Category* category) {
  IsInCategory = category != nullptr;
  UpdateMusicPlayingState();
}

void MusicManager::UpdateMusicPlayingState() {
  // Rewinds first, so the track already on the channel does not go on from its old position.
  // Phones play music through the native player, not this channel.
  if (!isMobiles && source) source->SetTime(0);
  if (IsInCategory) {
    InitMusic();
  } else {
    StopMusic();
  }
}

void MusicManager::UpdateStateIfMusicPanel(bool isOpened) {
  // A running listening owns the music; the panel neither starts nor stops it.
  if (PathFollowerState::isGameStarted) return;
  if (isOpened) {
    InitMusic();
  } else {
    StopMusic();
  }
}

void MusicManager::HandleRequestCancel() {
  // Stops DownloadMusic before the abort, so it does not wake to report the cancelled request as a
  // failure on the overlay. This also ends pending starts, hence the cleared list.
  StopAllRoutines();
  playRoutines.clear();
  if (request) request->Abort();
  // Done after the abort, so the transfer is told to stop before its file is removed. An empty
  // address means no download was ever started.
  if (!loadingUrl.empty()) {
    const std::string path = GetPathDestinationByUrl(loadingUrl);
    if (!path.empty()) engine::RemoveFile(path);
  }
  if (MainLoadingsManager::Instance) MainLoadingsManager::Instance->HidePanel();
}

}  // namespace app
