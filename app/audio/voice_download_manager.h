#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/static_event.h"
#include "engine/net/http_client.h"

namespace app {

// Fetches one voice pack at a time behind the loading overlay, with progress
// and cancel, and unpacks it into its folder under "Audio". One object in the
// main scene.
class VoiceDownloadManager : public engine::Component {
 public:
  static inline VoiceDownloadManager* Instance = nullptr;

  // url, zip file path, destination folder (a name under "Audio", or an absolute path).
  static inline engine::Event<std::string, std::string, std::string> OnVoicesDownload;
  static inline engine::Event<> OnVoicesDownloaded;
  static inline engine::Event<std::string> OnVoicesDownloadError;
  static inline engine::Event<> OnVoicesDownloadCancel;

  std::shared_ptr<engine::HttpRequest> request;
  std::string zipFilePath;

  void HandleVoiceDownload(const std::string& url, const std::string& zipPath, const std::string& destinationFolder);
  // Extracts the archive into pathTo (created when missing) and deletes the archive, whatever happened.
  static void UnZipFile(const std::string& pathFrom, const std::string& pathTo);
  void HandleRequestCancel();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine DownloadVoices(std::string url, std::string zipPath, std::string destinationFolder);
};

}  // namespace app
