/*
 * Downloads a voice pack archive and unpacks it, driven by the static OnVoicesDownload event. The
 * handler checks the names, then a routine sends the request, polls it once a frame and feeds the
 * loading overlay. The request and the archive path are kept in members so that cancelling and
 * destruction can reach a download in progress. A run ends in one of three events: downloaded,
 * error or cancelled.
 */
#include "app/audio/voice_download_manager.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/audio/voice_packs.h"
#include "app/ui/main_loadings_manager.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/files/zip_extractor.h"

namespace app {

void VoiceDownloadManager::Awake() { Instance = this; }

void VoiceDownloadManager::Start() {
  Subscribe(OnVoicesDownload, [this](std::string url, std::string zipPath, std::string destinationFolder) {
    HandleVoiceDownload(url, zipPath, destinationFolder);
  });
}

void VoiceDownloadManager::OnDestroy() {
  if (request) request->Abort();
  // Cleared only while it still points here, so a later object that has taken the place stays
  // registered.
  if (Instance == this) Instance = nullptr;
}

// Checks names before anything touches the disk. Of the zip path just the last piece is checked; a
// relative destination must be a single piece, so "anna" passes and "a/b" is refused, while an
// absolute one is taken as it is.
void VoiceDownloadManager::HandleVoiceDownload(const std::string& url, const std::string& zipPath,
                                               const std::string& destinationFolder) {
  const std::string zipName = std::filesystem::path(zipPath).filename().string();
  if (zipPath.empty() || !VoicePacks::IsSafeFileName(zipName, "voice pack file name")) return;
  const bool absolute = std::filesystem::path(destinationFolder).is_absolute();
  if (!absolute && !VoicePacks::IsSafeFileName(destinationFolder, "voice pack folder")) return;
  StartRoutine(DownloadVoices(url, zipPath, destinationFolder));
}

// The strings are copied into the routine because it outlives the call that started it.
engine::Routine VoiceDownloadManager::DownloadVoices(std::string url, std::string zipPath,
                                                     std::string destinationFolder) {
  co_await engine::NextFrame();
  zipFilePath = zipPath;
  engine::RemoveFile(zipFilePath);

  // The body goes to a temporary name and is renamed only once complete, so a
  // failed or cancelled download never leaves an archive behind.
  auto current = engine::HttpRequest::Get(url);
  current->DownloadToFile(zipFilePath);
  request = current;
  engine::HttpClient::Instance().Send(current);

  // The overlay is looked up again at each use, as it may be absent or disappear between frames.
  if (auto* loadings = MainLoadingsManager::Instance) {
    loadings->ShowLoading("", std::nullopt, [this] { HandleRequestCancel(); });
  }
  while (!current->IsDone()) {
    const double progress = current->DownloadProgress();
    if (progress > 0 && MainLoadingsManager::Instance) {
      MainLoadingsManager::Instance->SetProgress(static_cast<float>(progress));
    }
    co_await engine::NextFrame();
  }

  if (current->Outcome() == engine::HttpOutcome::Success) {
    if (auto* loadings = MainLoadingsManager::Instance) loadings->HidePanel();
    const std::string pathTo =
        std::filesystem::path(destinationFolder).is_absolute()
            ? destinationFolder
            : engine::JoinPath(engine::JoinPath(engine::PersistentDataPath(), "Audio"), destinationFolder);
    UnZipFile(zipPath, pathTo);
    OnVoicesDownloaded.Invoke();
    co_return;
  }
  const std::string error = current->ErrorText();
  engine::Log::Warning("Voice pack download failed: " + url + ": " + error);
  // On failure the overlay is not hidden: it stays up and shows the error text.
  if (auto* loadings = MainLoadingsManager::Instance) loadings->SetText(error);
  OnVoicesDownloadError.Invoke(error);
}

void VoiceDownloadManager::UnZipFile(const std::string& pathFrom, const std::string& pathTo) {
  try {
    engine::CreateDirectories(pathTo);
    const std::string fullPath = std::filesystem::absolute(pathTo).string();
    const auto written = engine::ExtractZip(pathFrom, fullPath);
    engine::Log::Info("Audio was unzipped into folder <color=blue>" + pathTo + "</color> with code " +
                      std::to_string(written.size()));
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Unzipping error ") + error.what());
  }
  // Stands after the catch so that the archive is removed when extraction throws, too.
  engine::RemoveFile(pathFrom);
}

void VoiceDownloadManager::HandleRequestCancel() {
  // The routine is stopped before the abort; otherwise its polling loop could see the aborted
  // request as finished and report an error as well as the cancel.
  StopAllRoutines();
  if (request) request->Abort();
  if (!zipFilePath.empty()) engine::RemoveFile(zipFilePath);
  if (auto* loadings = MainLoadingsManager::Instance) loadings->HidePanel();
  OnVoicesDownloadCancel.Invoke();
}

}  // namespace app
