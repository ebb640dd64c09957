/*
 * Fills in the missing audio for a chosen voice. OnVoicesDownloadStart leads to
 * CreateVoicesOnServer, which compares the active phrases with the files on disk. If some are
 * missing, RequestVoices posts them and waits frame by frame, then HandleGenerationSuccess passes
 * the returned archive path to VoiceDownloadManager. The flow ends in OnVoicesDownloaded, which is
 * raised at once when no file is missing. currentVoiceId is shared by all the steps and must be
 * set before the missing phrases are looked up.
 */
#include "app/ownphrases/my_phrases_downloader.h"

#include "app/audio/voice_download_manager.h"
#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/content/translations.h"
#include "app/net/requester.h"
#include "app/net/user_identity.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/ui/main_loadings_manager.h"
#include "app/ui/overlay_host.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"
#include "engine/files/files.h"

namespace app {

void MyPhrasesDownloader::Awake() { Instance = this; }

void MyPhrasesDownloader::OnEnable() {
  // A second enabling must not add a second listener, or one chosen voice would start two
  // generations.
  if (subscribed) return;
  subscribed = true;
  Subscribe(OnVoicesDownloadStart, [this](const std::string& voiceId) { CreateVoicesOnServer(voiceId); });
}

void MyPhrasesDownloader::OnDestroy() {
  // The archive listeners hold a pointer to this object, so they are released before it goes away.
  StopWaitingForArchive();
  if (request) request->Abort();
  if (Instance == this) Instance = nullptr;
}

std::string MyPhrasesDownloader::GetCurrentFolder(const std::string& voiceId) {
  // With identity "u7" and voice "v3" this gives "u7_v3", so two profiles on one device keep their
  // voiced phrases in separate folders.
  return UserIdentity::GetProfileIdOrIfNotDeviceId() + "_" + voiceId;
}

std::string MyPhrasesDownloader::GetCurrentPath(const std::string& voiceId, bool withDeviceId) {
  return engine::JoinPath(engine::JoinPath(engine::PersistentDataPath(), "Audio"),
                          withDeviceId ? GetCurrentFolder(voiceId) : voiceId);
}

std::string MyPhrasesDownloader::DownloadUrl() { return Requester::apiBaseUrl() + "/api/voices/generateUserPhrases/"; }

void MyPhrasesDownloader::CreateVoicesOnServer(const std::string& voiceId) {
  // Offline mode ends the flow here even if every file is already on disk, and OnVoicesDownloaded
  // is not raised.
  if (DataService::Instance && DataService::Instance->isOfflineMode()) {
    if (auto* panels = OverlayHost::Instance) panels->ShowOfflineModePanel();
    return;
  }
  currentVoiceId = voiceId;
  if (!GetNewPhraseItems(".mp3").empty()) {
    StartVoicesGeneration();
    return;
  }
  OnVoicesDownloaded.Invoke(voiceId);
}

// Looks at the disk on every call, so the result shrinks as files arrive. A phrase for which no
// file name can be made counts as missing too.
std::vector<MyPhraseItem> MyPhrasesDownloader::GetNewPhraseItems(const std::string& ext) const {
  const std::string folder = GetCurrentPath(currentVoiceId, true);
  std::vector<MyPhraseItem> missing;
  for (const auto& phrase : MyPhrasesData::GetActivePhraseItems()) {
    const auto name = MyPhrasesData::VoicedFileName(phrase.phrase, ext);
    if (!name || !engine::FileExists(engine::JoinPath(folder, *name))) missing.push_back(phrase);
  }
  return missing;
}

void MyPhrasesDownloader::StartVoicesGeneration() {
  if (auto* loadings = MainLoadingsManager::Instance) {
    loadings->ShowLoading(
        "bar",
        Translations::GetFieldValue("generate_my_phrases", "We are preparing your phrases. Please wait...")
            .value_or(""),
        [this] { HandleServerVoicesCreationCancel(); });
  }
  StartRoutine(RequestVoices());
}

std::vector<std::pair<std::string, std::string>> MyPhrasesDownloader::GetPhrasesRequestPostData() const {
  std::vector<std::pair<std::string, std::string>> form{
      {"voice_id", currentVoiceId}, {"tmp_name", UserIdentity::GetProfileIdOrIfNotDeviceId()}, {"format", ".mp3"}};
  // Each missing phrase becomes its own "phrases[]" field: three missing phrases give six pairs,
  // counting the three fixed ones.
  for (const auto& phrase : GetNewPhraseItems(".mp3")) form.emplace_back("phrases[]", phrase.phrase);
  return form;
}

engine::Routine MyPhrasesDownloader::RequestVoices() {
  auto current = engine::HttpRequest::PostForm(DownloadUrl(), GetPhrasesRequestPostData());
  current->SetHeader("Token", BaseUrls::apiToken);
  // The member lets cancelling and destruction abort the request, while the local pointer keeps it
  // alive for reading its result after the member is reset.
  request = current;
  engine::HttpClient::Instance().Send(current);
  while (!current->IsDone()) co_await engine::NextFrame();
  request.reset();
  if (current->Outcome() == engine::HttpOutcome::Success) {
    HandleGenerationSuccess(current->Body());
    co_return;
  }
  // The server says what it refused in the body; the user sees that beside the request's own error.
  std::string error = current->ErrorText();
  // An error "timeout" with the body "bad voice" reads "timeout: bad voice"; without an error text
  // the body stands alone, with no colon.
  if (!current->Body().empty()) error += (error.empty() ? "" : ": ") + current->Body();
  engine::Log::Error("Own phrases voicing failed: " + error);
  if (auto* loadings = MainLoadingsManager::Instance) loadings->SetText(error);
}

void MyPhrasesDownloader::HandleGenerationSuccess(const std::string& remotePath) {
  if (auto* loadings = MainLoadingsManager::Instance) loadings->HidePanel();
  const std::string folder = GetCurrentPath(currentVoiceId, true);
  // Listeners left from an earlier wait are dropped first, so one finished archive is not reported
  // twice.
  StopWaitingForArchive();
  archiveListeners.push_back(VoiceDownloadManager::OnVoicesDownloaded.Subscribe([this] { HandleVoicesDownloaded(); }));
  archiveListeners.push_back(
      VoiceDownloadManager::OnVoicesDownloadCancel.Subscribe([this] { StopWaitingForArchive(); }));
  // Raised only after both listeners are in place, so even an answer given during this call is
  // heard. The remote path is joined to the base URL with no separator added.
  VoiceDownloadManager::OnVoicesDownload.Invoke(Requester::apiBaseUrl() + remotePath, folder + ".zip", folder);
}

void MyPhrasesDownloader::HandleVoicesDownloaded() {
  // The event belongs to the shared downloader, so listening on would report later downloads as
  // own phrases.
  StopWaitingForArchive();
  OnVoicesDownloaded.Invoke(currentVoiceId);
}

void MyPhrasesDownloader::HandleServerVoicesCreationCancel() {
  // The routine is stopped before the request is aborted, so it does not take the abort for a
  // failure and write an error on the loading panel.
  StopAllRoutines();
  if (request) request->Abort();
  request.reset();
  if (auto* loadings = MainLoadingsManager::Instance) loadings->HidePanel();
}

void MyPhrasesDownloader::StopWaitingForArchive() {
  // Released after the current call returns, so a listener may end itself.
  auto listeners = std::move(archiveListeners);
  archiveListeners.clear();
  for (auto& l : listeners) l.Release();
}

}  // namespace app
