#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/content/content_records.h"
#include "app/prefs/pref_int.h"
#include "app/ui/fader.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"
#include "engine/files/file_batch.h"
#include "engine/net/http_client.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class DataService;

// The start of the application: chooses the content server, fetches the
// configuration, asks for a language on the first start, downloads every
// content kind whose version changed or whose file is missing, fills the
// registry and loads the main scene; without a connection it starts from
// the cache when every needed file is there.
class InitialSceneLoading : public engine::Component {
 public:
  enum class Kind { Categories, Psychology, Notifications, Articles, Music, Pictures, Translations, Voices };
  struct ContentKind {
    Kind kind;
    const char* name;
    bool archive;
    const PrefInt* storedVersion;
    int Config::*configVersion;
  };
  static const std::vector<ContentKind>& ContentKinds();

  // Copied once, on first use, and kept for the process.
  static const std::string& apiToken();
  static const std::string& apiBaseUrl();
  static const std::string& baseUrl();
  static const std::string& appDataPath();
  static inline int categoriesLoadAttempts = 0;
  // For the configuration and the documents, so that a server that accepts
  // and never answers ends as a failed request (the HEAD check has its own).
  static inline engine::StallLimits requestLimits{10, 20};

  std::string version;
  engine::GameObject* loading = nullptr;
  engine::Text* appVersion = nullptr;
  engine::GameObject* panelsParent = nullptr;
  Fader* NoInternetPanel = nullptr;
  engine::Button* TryAgainButton = nullptr;
  engine::ObjectTemplate LanguageSelectorTemplate;

  static std::string GetCategoryRemoteUrl();
  static std::string GetZipRemoteUrlByType(const std::string& type);
  static std::string GetDataRemoteUrl(const std::string& dataFormat);
  static std::string GetWorkDirectory();
  static std::string GetPathToSaveJson(const std::string& dataFormat);
  static std::string GetPsychologyCategoriesFilePath();
  static std::string LocalFile(Kind kind);

  engine::Routine RequestInitialConfig();
  void HandleConfigRequestSuccess(const std::string& rawConfigData);
  void HandleConfigRequestError();
  void HandleTryAgain();
  void ShowLanguageSelector();
  // False, and nothing stored, when the code could not name a content file.
  bool SelectLanguage(const std::string& langCode);
  void ShowNoInternetConnectionMessage();

  engine::Routine LoadRemoteData();
  // One kind's download: its request (none when it could not be sent) and
  // the archive it lands in, for kinds that come zipped.
  struct Fetch {
    const ContentKind* kind = nullptr;
    std::size_t group = 0;
    std::shared_ptr<engine::HttpRequest> request;
    std::string url;
    std::string folder;
    std::string archive;
  };
  // Sends one kind's request; the group of the batch receives its files.
  static Fetch StartDownload(const ContentKind& kind, engine::FileBatch& batch, std::size_t group);
  // Once the request has ended: checks the download and stages it in its
  // group; true when the group holds the new version, to go into place at
  // the batch's Commit. A download that does not read as its kind adds nothing.
  bool FinishDownload(const Fetch& fetch, engine::FileBatch& batch);
  // Unpacks into the batch's group, beside the files' places, and checks the
  // kind's document; the archive is deleted in every case. Throws when the
  // archive or its document is unusable, the group then dropped.
  static void UnZipFile(const std::string& from, const std::string& filePath, Kind kind, engine::FileBatch& batch,
                        std::size_t group);
  // Builds the records the registry would build from a document of the kind; throws when it cannot.
  static void ParseAsKind(Kind kind, std::string_view text);

  static bool IsAllDataFilesUploaded();
  static bool IsCategoryFileExist();
  static bool IsFileExistByType(const std::string& type);

  // Fills the registry from the cached files. Returns the kinds whose
  // documents could not be read (other than categories and psychologist
  // topics, which have their own handling); sets categoriesFailed when the
  // category document failed.
  std::vector<Kind> UpdateDataService();
  void FillDataService();
  void GoToMainScene();

 protected:
  void Awake() override;
  void Start() override;

 private:
  // Downloads the kinds given into one batch, all requests in flight at once
  // (announcing each in the log when asked), and places them together; `placed` gets the kinds whose files are
  // now in place, in the order given.
  engine::Routine DownloadTogether(std::vector<const ContentKind*> kinds, bool announce,
                                   std::vector<const ContentKind*>* placed);
  // Logs a failed download; a connection error also shows the no-internet panel.
  bool DownloadSucceeded(const engine::HttpRequest& request);
  void UpdateKind(Kind kind);
  bool HandleCategoriesFailure(const std::string& message);
  bool categoriesFailed = false;
  bool leaving = false;
};

}  // namespace app
