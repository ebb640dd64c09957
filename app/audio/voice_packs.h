#pragma once

#include <string>
#include <string_view>

#include "app/content/content_records.h"

namespace app {

// Where a category's voice pack lives and whether it must be fetched.
class VoicePacks {
 public:
  // The voice the category plays in: the user's choice, else its default.
  static std::string CurrentVoice(const Category& category);
  // <voices base>/<voice>.zip
  static std::string VoicePackUrl(const std::string& voiceId);

  // Stores the category's audio_version for its voice at once, whatever the
  // answer, so a cancelled update is not fetched again while an older pack is
  // present; a pack without "0.mp3" is always fetched.
  static bool ShouldCategoryAudioBeDownloaded(const Category& category);
  // Raises VoiceDownloadManager::OnVoicesDownload for the category's current voice.
  static void DownloadCategoryVoices(const Category& category);

  // A single path piece taken from content: not empty, ".", ".." nor holding a
  // separator. Logs a refusal naming what the piece was for.
  static bool IsSafeFileName(std::string_view name, std::string_view what);
};

}  // namespace app
