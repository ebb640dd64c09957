#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/state/app_user_settings.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/static_event.h"
#include "engine/net/http_client.h"

namespace app {

// Has the server voice the active own phrases that lack a file in the chosen
// voice, fetches and unpacks the archive through the voice-pack downloader,
// and reports the voice ready. One object in the main scene.
class MyPhrasesDownloader : public engine::Component {
 public:
  static inline MyPhrasesDownloader* Instance = nullptr;

  // A voice was chosen for a listening of own phrases.
  static inline engine::Event<std::string> OnVoicesDownloadStart;
  // Every phrase of the voice has its file.
  static inline engine::Event<std::string> OnVoicesDownloaded;

  std::string currentVoiceId;

  void CreateVoicesOnServer(const std::string& voiceId);
  std::vector<MyPhraseItem> GetNewPhraseItems(const std::string& ext) const;
  void StartVoicesGeneration();
  std::vector<std::pair<std::string, std::string>> GetPhrasesRequestPostData() const;
  void HandleGenerationSuccess(const std::string& remotePath);
  void HandleVoicesDownloaded();
  void HandleServerVoicesCreationCancel();

  // "{identity}_{voiceId}"
  static std::string GetCurrentFolder(const std::string& voiceId);
  // Audio/{GetCurrentFolder(voiceId)}, or Audio/{voiceId} without the identity.
  static std::string GetCurrentPath(const std::string& voiceId, bool withDeviceId);
  // The voicing route of the application server.
  static std::string DownloadUrl();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Routine RequestVoices();
  void StopWaitingForArchive();

  bool subscribed = false;
  std::shared_ptr<engine::HttpRequest> request;
  std::vector<engine::Subscription> archiveListeners;
};

}  // namespace app
