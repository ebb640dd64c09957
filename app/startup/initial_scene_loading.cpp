/*
 * Takes the application from its first scene to the main one by bringing the content documents up
 * to date. Start requests the configuration; with it and a language, LoadRemoteData compares
 * versions, downloads what is missing or outdated and loads the documents into DataService, while
 * a failed request falls back to the cached files. Downloads are staged in a FileBatch, checked by
 * parsing and put into place together, so a bad answer does not replace a good cached document. A
 * stored language must come before any language-bound path is built, and DataService must exist
 * throughout. An unreadable category document has its own path, which reloads the scene or quits.
 */
#include "app/startup/initial_scene_loading.h"

#include <algorithm>
#include <cctype>

#include "app/app_settings.h"
#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/net/action_log_events.h"
#include "app/net/requester.h"
#include "app/prefs/prefs_service.h"
#include "app/startup/data_format.h"
#include "app/startup/languages_selector_panel.h"
#include "app/startup/reminder_schedule.h"
#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/files/file_batch.h"
#include "engine/files/files.h"
#include "engine/files/zip_extractor.h"
#include "engine/net/http_client.h"

namespace app {
namespace {

// For "psychology/en.zip" this gives "en.zip"; a text without a slash comes back whole. It names
// the downloaded archive and also the document expected inside it.
std::string LastSegment(const std::string& url) {
  auto slash = url.rfind('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

// The code comes from the configuration and becomes part of file paths and addresses.
bool IsPlainLanguageCode(const std::string& code) {
  // "pt-BR" passes; "../x" fails at the first dot, so a code cannot lead out of the work
  // directory. An empty code is refused separately, because all_of is true for an empty range. The
  // lambda takes unsigned char since isalnum is undefined for negative values.
  return !code.empty() &&
         std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

std::string ErrorLine(const std::string& message, const std::string& data) {
  return "ERROR: Message " + message + ", Data: " + data;
}

}  // namespace

// One row for each kind: its log name, whether it comes as an archive, the preference holding the
// stored version and the configuration field with the published one. The vector is static and
// never altered, so pointers to its rows, as Fetch and LoadRemoteData keep them, stay valid.
const std::vector<InitialSceneLoading::ContentKind>& InitialSceneLoading::ContentKinds() {
  static const std::vector<ContentKind> kinds = {
      {Kind::Categories, "categories", true, &PrefsService::CategoriesVersion, &Config::version},
      {Kind::Psychology, "psychology", true, &PrefsService::CategoriesVersion, &Config::version},
      {Kind::Notifications, "notifications", true, &PrefsService::NotificationsVersion, &Config::notificationsVersion},
      {Kind::Articles, "articles", true, &PrefsService::ArticlesVersion, &Config::articlesVersion},
      {Kind::Music, "music", false, &PrefsService::MusicVersion, &Config::musicVersion},
      {Kind::Pictures, "pictures", false, &PrefsService::PicturesVersion, &Config::picturesVersion},
      {Kind::Translations, "translations", false, &PrefsService::TranslationsVersion, &Config::languagesVersion},
      {Kind::Voices, "voices", false, &PrefsService::VoicesVersion, &Config::voicesVersion},
  };
  return kinds;
}

// The value is copied at the first call and kept for the rest of the process; a later change of
// the source is not seen. The three getters below work the same way.
const std::string& InitialSceneLoading::apiToken() {
  static const std::string value = BaseUrls::apiToken;
  return value;
}

const std::string& InitialSceneLoading::apiBaseUrl() {
  static const std::string value = Requester::apiProdBaseUrl;
  return value;
}

const std::string& InitialSceneLoading::baseUrl() {
  static const std::string value = BaseUrls::baseUrl;
  return value;
}

const std::string& InitialSceneLoading::appDataPath() {
  static const std::string value = BaseUrls::appDataPath;
  return value;
}

// The categories have the bare language code as their name: with "en" the address ends in
// "/en.zip", where the psychology archive ends in "/psychology/en.zip".
std::string InitialSceneLoading::GetCategoryRemoteUrl() {
  return baseUrl() + "/" + BaseUrls::version + "/" + DataFormat::LanguageCode() + FilesFormat::ZIP;
}

std::string InitialSceneLoading::GetZipRemoteUrlByType(const std::string& type) {
  return baseUrl() + "/" + BaseUrls::version + "/" + type + FilesFormat::ZIP;
}

std::string InitialSceneLoading::GetDataRemoteUrl(const std::string& dataFormat) {
  return baseUrl() + "/" + BaseUrls::version + "/" + dataFormat + FilesFormat::JSON;
}

std::string InitialSceneLoading::GetWorkDirectory() {
  return engine::JoinPath(engine::PersistentDataPath(), appDataPath());
}

// A format may contain a folder: "articles/en" becomes "articles/en.json" under the work
// directory.
std::string InitialSceneLoading::GetPathToSaveJson(const std::string& dataFormat) {
  return engine::JoinPath(GetWorkDirectory(), dataFormat + FilesFormat::JSON);
}

std::string InitialSceneLoading::GetPsychologyCategoriesFilePath() {
  return GetPathToSaveJson(DataFormat::PSYCHOLOGY());
}

// The path is worked out on each call, and for language-bound kinds it follows the language stored
// at that moment. After a change of language the same kind therefore names a different file.
std::string InitialSceneLoading::LocalFile(Kind kind) {
  switch (kind) {
    case Kind::Categories: return GetPathToSaveJson(DataFormat::LanguageCode());
    case Kind::Psychology: return GetPsychologyCategoriesFilePath();
    case Kind::Notifications: return GetPathToSaveJson(DataFormat::NOTIFICATIONS());
    case Kind::Articles: return GetPathToSaveJson(DataFormat::ARTICLES());
    case Kind::Music: return GetPathToSaveJson(DataFormat::MUSIC());
    case Kind::Pictures: return GetPathToSaveJson(DataFormat::PICTURES());
    case Kind::Translations: return GetPathToSaveJson(DataFormat::TRANSLATIONS());
    case Kind::Voices: return GetPathToSaveJson(DataFormat::VOICES());
  }
  return {};
}

bool InitialSceneLoading::IsCategoryFileExist() { return engine::FileExists(LocalFile(Kind::Categories)); }

bool InitialSceneLoading::IsFileExistByType(const std::string& type) {
  return engine::FileExists(GetPathToSaveJson(type));
}

// Looks only for the presence of six local files, not for their version or readability. Psychology
// and voices are not among them.
bool InitialSceneLoading::IsAllDataFilesUploaded() {
  return IsCategoryFileExist() && IsFileExistByType(DataFormat::NOTIFICATIONS()) &&
         IsFileExistByType(DataFormat::ARTICLES()) && IsFileExistByType(DataFormat::TRANSLATIONS()) &&
         IsFileExistByType(DataFormat::MUSIC()) && IsFileExistByType(DataFormat::PICTURES());
}

void InitialSceneLoading::Awake() { version = BaseUrls::version; }

void InitialSceneLoading::Start() {
  if (TryAgainButton) TryAgainButton->AddListener([this] { HandleTryAgain(); });
  // The rest of the start runs from this routine; HandleTryAgain starts the same one again.
  StartRoutine(RequestInitialConfig());
}

engine::Routine InitialSceneLoading::RequestInitialConfig() {
  engine::Log::Info("Checking the content server");
  co_await BaseUrls::InitiateBaseUrls(&Requester::CheckHead);
  // Stays empty when the request throws, which carries the failure out of the try block to the
  // common handling below.
  std::optional<std::string> raw;
  try {
    raw = co_await Requester::GetData(BaseUrls::GetConfigRemoteUrl(baseUrl()), {}, requestLimits);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
  if (!raw) {
    HandleConfigRequestError();
    co_return;
  }
  // A configuration that arrives but cannot be used is treated like one that did not arrive, so
  // the cached content still gets its chance.
  try {
    HandleConfigRequestSuccess(*raw);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The configuration could not be used: ") + e.what());
    HandleConfigRequestError();
  }
}

void InitialSceneLoading::HandleConfigRequestSuccess(const std::string& rawConfigData) {
  // Without a language a first start has nothing to offer in the selector.
  if (DataService::ParseConfig(rawConfigData).languages.empty()) {
    throw engine::Error("the configuration offers no language");
  }
  // Reached only after the text has been parsed once and found to offer a language. A throw before
  // this line leaves the configuration in DataService untouched.
  DataService::Instance->SetConfigObject(rawConfigData);
  engine::Log::Info("Configuration received");
  if (appVersion) {
    appVersion->text = std::string("v") + settings::AppVersion + "/" + DataService::Instance->config.appVersion;
  }
  // Counts only starts that received a usable configuration; a start from the cache does not pass
  // here.
  PrefsService::Increment(PrefsService::StartsAppCount);
  // With a stored language the download begins at once. Otherwise the selector comes first, and
  // SelectLanguage begins the download.
  if (PrefsService::IsLanguage()) {
    StartRoutine(LoadRemoteData());
  } else {
    ShowLanguageSelector();
  }
}

// Starts offline only if a language is stored and the required files are present. In the other
// cases the connection notice appears, and trying again is the way on.
void InitialSceneLoading::HandleConfigRequestError() {
  if (PrefsService::IsLanguage() && IsAllDataFilesUploaded()) {
    engine::Log::Info("No connection: starting from the cached content");
    DataService::Instance->SetOfflineMode();
    auto failed = UpdateDataService();
    // By now HandleCategoriesFailure has already asked for a scene reload or for quitting. Going
    // on would put a notice or the main scene on top of that.
    if (categoriesFailed) return;
    if (!failed.empty()) {
      // Without a connection an unreadable document cannot be fetched again.
      for (Kind kind : failed) engine::RemoveFile(LocalFile(kind));
      ShowNoInternetConnectionMessage();
      return;
    }
    GoToMainScene();
    return;
  }
  ShowNoInternetConnectionMessage();
}

void InitialSceneLoading::HandleTryAgain() {
  if (NoInternetPanel) NoInternetPanel->HideForce(false);
  // Ends a load that is still running before a new one starts, so that two never write the same
  // files. Downloads in flight are aborted by the destructor in DownloadTogether.
  StopAllRoutines();
  StartRoutine(RequestInitialConfig());
}

void InitialSceneLoading::ShowLanguageSelector() {
  if (loading) loading->SetActive(false);
  auto* panel = LanguageSelectorTemplate.Instantiate<LanguagesSelectorPanel>(panelsParent);
  // The panel stays tappable while it fades out; a second choice would start the downloads twice.
  panel->SetLanguageSelectionCallback([this, panel, chosen = false](const std::string& code) mutable {
    // The mark is set only after SelectLanguage accepts the code, so a refused code leaves the
    // panel open for another choice. The lambda is mutable because chosen lives inside it.
    if (chosen || !SelectLanguage(code)) return;
    chosen = true;
    panel->HidePanel();
  });
  panel->Show();
  engine::Log::Info("Language selector shown");
}

bool InitialSceneLoading::SelectLanguage(const std::string& langCode) {
  if (!IsPlainLanguageCode(langCode)) {
    engine::Log::Error("Language code \"" + langCode + "\" cannot name a content file; not taken");
    return false;
  }
  engine::Log::Info("Language selected: " + langCode);
  // The language has to be stored before LoadRemoteData starts: addresses and local paths read it
  // from the preferences.
  PrefsService::SetLanguage(langCode);
  StartRoutine(LoadRemoteData());
  if (loading) loading->SetActive(true);
  return true;
}

void InitialSceneLoading::ShowNoInternetConnectionMessage() {
  engine::Log::Info("No internet connection");
  if (NoInternetPanel) NoInternetPanel->FadeIn();
}

// Returns without waiting for the answer. A Fetch with no request in it means that the download
// could not be prepared, and FinishDownload counts it as failed.
InitialSceneLoading::Fetch InitialSceneLoading::StartDownload(const ContentKind& kind, engine::FileBatch& batch,
                                                              std::size_t group) {
  Fetch fetch;
  fetch.kind = &kind;
  fetch.group = group;
  // Folder under the work directory where an archive is unpacked. It must agree with LocalFile:
  // "en.json" from the articles archive has to land in "articles", while the categories leave this
  // empty and unpack into the work directory itself.
  std::string innerPath;
  switch (kind.kind) {
    case Kind::Categories: fetch.url = GetCategoryRemoteUrl(); break;
    case Kind::Psychology:
      fetch.url = GetZipRemoteUrlByType(DataFormat::PSYCHOLOGY());
      innerPath = "psychology";
      break;
    case Kind::Notifications:
      fetch.url = GetZipRemoteUrlByType(DataFormat::NOTIFICATIONS());
      innerPath = "notifications";
      break;
    case Kind::Articles:
      fetch.url = GetZipRemoteUrlByType(DataFormat::ARTICLES());
      innerPath = "articles";
      break;
    case Kind::Music: fetch.url = GetDataRemoteUrl(DataFormat::MUSIC()); break;
    case Kind::Pictures: fetch.url = GetDataRemoteUrl(DataFormat::PICTURES()); break;
    case Kind::Translations: fetch.url = GetDataRemoteUrl(DataFormat::TRANSLATIONS()); break;
    case Kind::Voices: fetch.url = GetDataRemoteUrl(DataFormat::VOICES()); break;
  }
  auto request = engine::HttpRequest::Get(fetch.url);
  request->SetStallLimits(requestLimits);
  if (kind.archive) {
    fetch.folder = innerPath.empty() ? GetWorkDirectory() : engine::JoinPath(GetWorkDirectory(), innerPath);
    fetch.archive = engine::JoinPath(fetch.folder, LastSegment(fetch.url));
    try {
      batch.CreateFolder(fetch.folder);
      // The archive is removed once unpacked, and what it unpacks is flushed then.
      request->DownloadToFile(fetch.archive, false);
    } catch (const std::exception& e) {
      engine::Log::Error(e.what());
      return fetch;
    }
  }
  // The target file is set before sending, and the request enters the Fetch only afterwards. The
  // early return above therefore gives back a Fetch without one.
  engine::HttpClient::Instance().Send(request);
  fetch.request = std::move(request);
  return fetch;
}

// True means that the document was read as its kind and staged in the batch. It is not in place
// yet; that is decided by Commit in DownloadTogether.
bool InitialSceneLoading::FinishDownload(const Fetch& fetch, engine::FileBatch& batch) {
  if (!fetch.request || !DownloadSucceeded(*fetch.request)) return false;
  const Kind kind = fetch.kind->kind;
  if (fetch.kind->archive) {
    try {
      // Throws if the archive cannot be unpacked, lacks its document or holds one that does not
      // parse. In each case the cached file has not been touched.
      UnZipFile(fetch.archive, fetch.folder, kind, batch, fetch.group);
      return true;
    } catch (const std::exception& e) {
      engine::Log::Error("Archive " + fetch.url + " is not used, the cached file is kept: " + e.what());
      return false;
    }
  }
  const std::string& body = fetch.request->Body();
  // A document that does not read as its kind would only replace a good cached one.
  try {
    ParseAsKind(kind, body);
  } catch (const std::exception& e) {
    engine::Log::Error("Download of " + fetch.url + " is not used, the cached file is kept: " + e.what());
    return false;
  }
  try {
    // Written into the batch under its group, so a document that came as plain text reaches its
    // place by the same Commit as the unpacked ones.
    batch.Write(fetch.group, LocalFile(kind), body);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    return false;
  }
}

// The kinds whose files have reached their place are appended to placed, so the caller must keep
// that vector alive until the routine ends. A failure of one kind is logged and does not stop the
// others.
engine::Routine InitialSceneLoading::DownloadTogether(std::vector<const ContentKind*> kinds, bool announce,
                                                      std::vector<const ContentKind*>* placed) {
  // Declared before inFlight and so destroyed after it: requests are aborted while the batch still
  // exists.
  engine::FileBatch batch;
  // Requests still in flight when the routine is stopped end with it, leaving no archive behind.
  struct InFlight {
    std::vector<Fetch> fetches;
    ~InFlight() {
      for (auto& fetch : fetches) {
        if (fetch.request) fetch.request->Abort();
      }
    }
  } inFlight;
  // Every request goes out before the first answer is handled: the server works on them all while
  // the answers that came are unpacked, where one request after another waited a round trip each.
  for (const ContentKind* kind : kinds) {
    if (announce) engine::Log::Info(std::string("Downloading ") + kind->name);
    // Each document has a group of its own, which lets a bad one be dropped, or fail in Commit,
    // without affecting the rest.
    inFlight.fetches.push_back(StartDownload(*kind, batch, batch.NewGroup()));
  }
  std::vector<std::pair<std::size_t, const ContentKind*>> staged;
  // Answers are handled in the order of the list. Waiting for a slow one does not hold back the
  // transfers behind it, only their unpacking.
  for (const auto& fetch : inFlight.fetches) {
    if (fetch.request) co_await engine::AwaitCompletion(fetch.request->Done());
    if (FinishDownload(fetch, batch)) staged.emplace_back(fetch.group, fetch.kind);
  }
  // The documents go into place together once all have come: their flushes back to back, where
  // placing each as it came waited for the disk twice a document.
  const auto outcome = batch.Commit();
  for (const auto& [group, kind] : staged) {
    // The outcome is indexed by group number, and an empty entry means success; otherwise it is
    // the error text. Only kinds that were staged are looked up.
    if (outcome[group].empty()) {
      placed->push_back(kind);
    } else {
      engine::Log::Error(outcome[group]);
    }
  }
}

// Runs in four steps: choose what to fetch, download it and store the new versions, load all
// documents, and repeat once for those that could not be read. The main scene follows only when no
// failure is left.
engine::Routine InitialSceneLoading::LoadRemoteData() {
  const Config& config = DataService::Instance->config;
  const auto& kinds = ContentKinds();
  // Read once at the beginning: categories and psychologist topics compare
  // the same stored value, so a new version fetches both.
  std::vector<int> stored;
  for (const auto& k : kinds) stored.push_back(k.storedVersion->Get());

  // The version is stored only once the new file is in place, so a failed
  // download is tried again at the next start. The key shared with the
  // topics follows the categories: a topics file that did not come is
  // fetched alone next time, because it is missing. The versions of the new
  // files are stored together, with one flush, once the files are in place.
  std::vector<const ContentKind*> fetched;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // Any difference counts, not only a higher number: stored 4 against published 5 is fetched,
    // and so is 5 against 4. Equal versions are skipped only if the local file exists.
    const bool fetch = !engine::FileExists(LocalFile(kinds[i].kind)) || stored[i] != config.*kinds[i].configVersion;
    if (fetch) fetched.push_back(&kinds[i]);
  }
  std::vector<const ContentKind*> placed;
  co_await DownloadTogether(fetched, true, &placed);
  std::vector<std::pair<const PrefInt*, int>> newVersions;
  for (const ContentKind* kind : placed) {
    // Topics share the version key of the categories. If the topics came and the categories did
    // not, storing the version would make the old categories look current.
    if (kind->kind != Kind::Psychology) newVersions.emplace_back(kind->storedVersion, config.*kind->configVersion);
  }
  if (!newVersions.empty()) PrefInt::SetTogether(newVersions);

  // Loads every kind, including those that were not fetched, because a new process starts with
  // none of them in memory.
  auto failed = UpdateDataService();
  if (categoriesFailed) co_return;
  if (!failed.empty()) {
    // An unreadable cached document is removed and fetched once more.
    for (Kind kind : failed) engine::RemoveFile(LocalFile(kind));
    std::vector<const ContentKind*> again;
    for (Kind kind : failed) {
      // Turns each failed kind back into its row of the table, which DownloadTogether needs.
      for (const auto& k : kinds) {
        if (k.kind == kind) again.push_back(&k);
      }
    }
    std::vector<const ContentKind*> placedAgain;
    co_await DownloadTogether(again, false, &placedAgain);
    // No exception for the topics is needed here: UpdateDataService never lists Psychology or
    // Categories as failed, so the kinds in this round have a version key of their own.
    for (const ContentKind* kind : placedAgain) kind->storedVersion->Set(config.*kind->configVersion);
    failed = UpdateDataService();
    if (categoriesFailed) co_return;
    // There is no third round. The notice leaves it to the user to begin again.
    if (!failed.empty()) {
      ShowNoInternetConnectionMessage();
      co_return;
    }
  }
  // Scheduled only once the documents, the notifications among them, have been loaded into
  // DataService.
  if (ReminderSchedule::Instance) ReminderSchedule::Instance->ScheduleAllNotifications();
  GoToMainScene();
}

// Separates two failures: a lost connection also raises the notice, while an error answer from the
// server is only logged with its status and body. In both cases the document does not count as
// fetched.
bool InitialSceneLoading::DownloadSucceeded(const engine::HttpRequest& request) {
  if (request.Outcome() == engine::HttpOutcome::Success) return true;
  if (request.Outcome() == engine::HttpOutcome::ConnectionError) {
    engine::Log::Error("Download failed: " + request.Url() + ": " + request.ErrorText());
    ShowNoInternetConnectionMessage();
    return false;
  }
  // An error answer never replaces the cached document.
  engine::Log::Error("Download failed: " + request.Url() + ": HTTP " + std::to_string(request.Status()) + " " +
                     request.Body());
  return false;
}

// Stages the content of the archive and tests its document before anything reaches its final
// place. Errors are thrown on to FinishDownload, which logs them.
void InitialSceneLoading::UnZipFile(const std::string& from, const std::string& filePath, Kind kind,
                                    engine::FileBatch& batch, std::size_t group) {
  // Removes the archive on every way out, including a throw. It holds only a reference to the
  // path, which outlives it because it belongs to the caller.
  struct RemoveArchive {
    const std::string& path;
    ~RemoveArchive() { engine::RemoveFile(path); }
  } removeArchive{from};
  engine::StageZipInto(batch, group, from, filePath);
  const std::string document = LastSegment(LocalFile(kind));
  // Until Commit the unpacked document exists only under a temporary name, so that is the file to
  // be read. An empty name means the archive did not contain the expected document, for example
  // "en.json".
  const std::string staged = batch.TemporaryOf(engine::JoinPath(filePath, document));
  try {
    if (staged.empty()) throw engine::Error("the archive holds no " + document);
    ParseAsKind(kind, engine::ReadFile(staged));
  } catch (...) {
    // Takes all files of this archive out of the batch, so that a later Commit cannot place any of
    // them; the groups of other documents stay.
    batch.Drop(group);
    throw;
  }
}

// Only tests the text: the parsed result is thrown away, and an exception is the sign that it does
// not fit the kind.
void InitialSceneLoading::ParseAsKind(Kind kind, std::string_view text) {
  switch (kind) {
    case Kind::Categories:
    case Kind::Psychology: DataService::ParseCategories(text); break;
    case Kind::Notifications: DataService::ParseNotifications(text); break;
    case Kind::Articles: DataService::ParseArticles(text); break;
    case Kind::Music: DataService::ParseMusic(text); break;
    case Kind::Pictures: DataService::ParsePictures(text); break;
    case Kind::Translations: DataService::ParseTranslations(text); break;
    case Kind::Voices: DataService::ParseVoices(text); break;
  }
}

// Reads the local file and replaces that kind's data in DataService. A missing or unreadable file
// is left to UpdateDataService, which catches what is thrown here.
void InitialSceneLoading::UpdateKind(Kind kind) {
  DataService& data = *DataService::Instance;
  std::string text = engine::ReadFile(LocalFile(kind));
  // The categories keep their document, whose phrases they read when first used.
  const auto document = [&text] { return std::make_shared<const std::string>(std::move(text)); };
  // Calling document() moves the content out of text, so a branch may use one or the other, not
  // both.
  switch (kind) {
    case Kind::Categories: data.set_categories(DataService::ParseCategories(document())); break;
    case Kind::Psychology: data.set_psychology(DataService::ParseCategories(document())); break;
    case Kind::Notifications: data.SetNotificationsObject(text); break;
    case Kind::Articles: data.SetArticlesObject(text); break;
    case Kind::Music: data.SetMusicObject(text); break;
    case Kind::Pictures: data.SetPictureObject(text); break;
    case Kind::Translations: data.SetTranslationsObject(text); break;
    case Kind::Voices: data.SetVoicesObject(text); break;
  }
}

// Loads all kinds and treats failures in three ways. Missing topics are replaced by an empty set
// with a warning, unreadable categories end the loop at once, and the remaining kinds are
// collected so that the caller can fetch them again.
std::vector<InitialSceneLoading::Kind> InitialSceneLoading::UpdateDataService() {
  static constexpr Kind order[] = {Kind::Articles,   Kind::Music,      Kind::Notifications, Kind::Pictures,
                                   Kind::Psychology, Kind::Categories, Kind::Translations,  Kind::Voices};
  std::vector<Kind> failed;
  for (Kind kind : order) {
    try {
      UpdateKind(kind);
    } catch (const std::exception& e) {
      const std::string line = ErrorLine(e.what(), LocalFile(kind));
      if (kind == Kind::Psychology) {
        DataService::Instance->set_psychology({});
        engine::Log::Warning(line);
      } else if (kind == Kind::Categories) {
        HandleCategoriesFailure(e.what());
        // The list is empty here as it is after a full success, so callers must look at
        // categoriesFailed before they trust it.
        return {};
      } else {
        engine::Log::Error(line);
        failed.push_back(kind);
      }
    }
  }
  return failed;
}

// While the counter is at most 3, it is raised and the active scene is loaded again, which repeats
// the whole start. Above 3 the document is removed and the application quits with code 1, so an
// unreadable file cannot reload the scene forever. The result tells whether a reload was
// requested.
bool InitialSceneLoading::HandleCategoriesFailure(const std::string& message) {
  categoriesFailed = true;
  if (categoriesLoadAttempts > 3) {
    engine::Log::Error("The category document cannot be read; it is removed and the application quits");
    engine::RemoveFile(LocalFile(Kind::Categories));
    engine::Engine::Instance().Quit(1);
    return false;
  }
  ++categoriesLoadAttempts;
  engine::Log::Error(ErrorLine(message, LocalFile(Kind::Categories)));
  engine::SceneManager::LoadSceneAsync(engine::SceneManager::ActiveScene()->Name());
  return true;
}

// Loads the cached documents without any download and ignores the list of failures; it does
// nothing if a required file is absent.
void InitialSceneLoading::FillDataService() {
  if (IsAllDataFilesUploaded()) UpdateDataService();
}

void InitialSceneLoading::GoToMainScene() {
  // Lets only the first call through, so the start is reported once and the main scene is
  // requested once.
  if (leaving) return;
  leaving = true;
  if (ActionLogEvents::instance) ActionLogEvents::instance->SendAction(ActionType::Application_start, "", "", "");
  engine::Log::Info("Loading the main scene");
  engine::SceneManager::LoadSceneAsync("MainScene");
}

}  // namespace app
