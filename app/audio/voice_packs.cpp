/*
 * Works out which voice a category uses, where its pack is found and whether it has to be fetched.
 * The chosen voice id becomes the archive's name in the address and the folder name under "Audio",
 * so it must pass IsSafeFileName before it is used in a path. Fetching is only requested here,
 * through an event that VoiceDownloadManager handles.
 */
#include "app/audio/voice_packs.h"

#include "app/audio/voice_download_manager.h"
#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/prefs/prefs_service.h"
#include "engine/core/log.h"
#include "engine/files/files.h"

namespace app {

std::string VoicePacks::CurrentVoice(const Category& category) {
  return PrefsService::GetCategoryVoice(category.id, category.default_voice);
}

std::string VoicePacks::VoicePackUrl(const std::string& voiceId) {
  return BaseUrls::voicesBaseUrl + "/" + voiceId + ".zip";
}

// Both slashes are refused because a backslash also separates folders on Windows. A zero byte is
// refused because it would cut the name short in C file calls.
bool VoicePacks::IsSafeFileName(std::string_view name, std::string_view what) {
  const bool safe = !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
                    name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
  if (!safe) {
    engine::Log::Error("Refused " + std::string(what) + " \"" + std::string(name) +
                       "\": not a plain file name, nothing is written");
  }
  return safe;
}

bool VoicePacks::ShouldCategoryAudioBeDownloaded(const Category& category) {
  const std::string voice = CurrentVoice(category);
  // Read before the new version is stored below, or the comparison would always match. With 3
  // stored and audio_version 4 the first call answers true; the next finds 4 stored and depends on
  // the file alone.
  const int stored = PrefsService::GetCategoryLatestVersion(category.id, voice);
  // A voice id that would lead out of the Audio folder is neither probed nor
  // fetched; playback then finds no files and says so.
  if (!IsSafeFileName(voice, "voice id")) return false;
  const bool present = engine::FileExists(DataService::GetCategoriesPhrasePath(category, 0));
  PrefsService::SetCategoryLatestVersion(category.id, category.audio_version, voice);
  return category.audio_version != stored || !present;
}

void VoicePacks::DownloadCategoryVoices(const Category& category) {
  engine::Log::Info("DownloadCategoryVoices");
  engine::Log::Info(category.id + " " + category.name);
  const std::string voice = CurrentVoice(category);
  if (!IsSafeFileName(voice, "voice id")) return;
  const std::string url = VoicePackUrl(voice);
  // For ".../anna.zip" this gives "anna.zip", and the folder below becomes "anna".
  const std::string fileName = url.substr(url.rfind('/') + 1);
  const std::string destinationFolder = fileName.substr(0, fileName.find('.'));
  if (!IsSafeFileName(fileName, "voice pack file name") || !IsSafeFileName(destinationFolder, "voice pack folder")) {
    return;
  }
  const std::string zipFilePath = engine::JoinPath(engine::PersistentDataPath(), fileName);
  VoiceDownloadManager::OnVoicesDownload.Invoke(url, zipFilePath, destinationFolder);
}

}  // namespace app
