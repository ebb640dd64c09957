/*
 * Turns a chosen category, the favourites or the user's own phrases into a running listening. The
 * three sources set currentCategory and meet in StartListening, which creates the points, picks
 * the start index, names and colours the points and hands the plan to Following. A category that
 * needs its voices waits for the download events first. The three lists and the children of
 * pointParent are matched by index, so their order must stay the same throughout.
 */
#include "app/listening/receiver.h"

#include <algorithm>
#include <cmath>

#include "app/app_settings.h"
#include "app/audio/voice_download_manager.h"
#include "app/content/data_service.h"
#include "app/listening/category_info_panel.h"
#include "app/listening/following.h"
#include "app/net/action_log_events.h"
#include "app/ownphrases/my_phrases_manager.h"
#include "app/pages/categories_manager.h"
#include "app/prefs/prefs_service.h"
#include "app/state/black_list_manager.h"
#include "app/state/favorite_manager.h"
#include "app/state/point_code.h"
#include "app/state/point_tint.h"
#include "app/ui/fader.h"
#include "app/ui/overlay_host.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/world/camera.h"
#include "engine/world/sprite_renderer.h"

namespace app {
namespace {

// Without a data service the application counts as online.
bool IsOffline() { return DataService::Instance && DataService::Instance->isOfflineMode(); }

void SendAction(ActionType type, const std::string& param, const std::string& param1 = "") {
  if (ActionLogEvents::instance) ActionLogEvents::instance->SendAction(type, param, param1);
}

}  // namespace

void Receiver::Awake() {
  ClaimInstance(false);
  if (applicationVersion.empty()) applicationVersion = settings::AppVersion;
}

// This can run more than once, so AddListeners keeps a flag; a second set of subscriptions would
// start each listening twice.
void Receiver::OnEnable() { AddListeners(); }

void Receiver::Start() { RunOneTimeChecks(); }

void Receiver::OnDestroy() {
  StopDownloadListening();
  ReleaseInstance();
}

void Receiver::AddListeners() {
  if (listenersAdded) return;
  listenersAdded = true;
  Subscribe(CategoryInfoPanel::OnFullCategoryClick, [this](const Category& c) { SetPhrases(c); });
  Subscribe(FavoriteManager::OnFavoriteListeningOpen, [this] { HandleFavoritesOpen(); });
  Subscribe(MyPhrasesManager::OnMyPhrasesListeningStart,
            [this](const std::vector<std::string>& phrases, const std::vector<std::string>& paths,
                   const std::vector<std::string>& names) {
              FadeSplash(false);
              StartMyPhrasesListening(phrases, paths, names);
            });
}

// Joins all digits into one number, so "1.4.2" gives 142. Separators and letters are dropped.
long long Receiver::VersionNumber(const std::string& version) {
  std::string digits;
  for (char c : version) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // The value -1 lies below any number read from digits, so it cannot be mistaken for a version.
  if (digits.empty()) return -1;
  // More digits than an integer holds: keep the leading ones, still ordered by length first.
  if (digits.size() > 18) digits.resize(18);
  return std::stoll(digits);
}

bool Receiver::IsNewerVersion(const std::string& applicationVersion, const std::string& configuredVersion) {
  const long long configured = VersionNumber(configuredVersion);
  if (configured < 0) return false;
  // With "1.4.2" against "1.5.0" this compares 142 with 150 and reports a newer version; equal
  // numbers do not. An application version without digits gives -1 and so counts as older than any
  // configured one.
  return VersionNumber(applicationVersion) < configured;
}

void Receiver::RunOneTimeChecks() {
  auto* panels = OverlayHost::Instance;
  if (DataService::Instance && IsNewerVersion(applicationVersion, DataService::Instance->config.appVersion)) {
    if (panels) panels->ShowNewVersionPanel();
  }
  InitialTranslation::TranslateScene();
  if (IsOffline() && panels) panels->ShowOfflineModePanel();
  if (!PrefsService::WelcomePollingState.IsAvailable()) {
    if (panels) panels->ShowWelcomePanel(false);
    PrefsService::WelcomePollingState.Set("true");
  }
}

// Fades the catalogue back in when true and out when false, both the follower's layers and
// CategoriesSplash. Missing layers are skipped.
void Receiver::FadeSplash(bool in) {
  if (Following::Instance) {
    for (Fader* layer : Following::Instance->catalogueLayers) {
      if (!layer) continue;
      in ? layer->FadeIn() : layer->FadeOut();
    }
  }
  if (!CategoriesSplash) return;
  in ? CategoriesSplash->FadeIn() : CategoriesSplash->FadeOut();
}

void Receiver::SetPhrases(const Category& category) {
  // Favourites start through HandleFavoritesOpen, which builds their list from the favourite
  // manager instead of the category.
  if (category.is_favorite) return;
  // Kept as a member because InitiateCategoryPhrases reads it, possibly much later, when the
  // download has finished.
  currentCategory = category;
  FadeSplash(false);
  PrefsService::SetLastOpenedCategoryId(category.id);
  // Offline, the listening starts at once, even if the voices would otherwise be downloaded first.
  if (IsOffline() || !CategoriesManager::ShouldCategoryAudioBeDownloaded(category)) {
    InitiateCategoryPhrases();
    return;
  }
  // Drops the listeners of a download still awaited, so that one finished event cannot start two
  // listenings.
  StopDownloadListening();
  downloadListeners.push_back(VoiceDownloadManager::OnVoicesDownloaded.Subscribe([this] {
    StopDownloadListening();
    InitiateCategoryPhrases();
  }));
  // After a cancelled download there is nothing to play, so the catalogue faded out above comes
  // back.
  downloadListeners.push_back(VoiceDownloadManager::OnVoicesDownloadCancel.Subscribe([this] {
    StopDownloadListening();
    FadeSplash(true);
  }));
  // Called after both subscriptions, so an event raised during this very call is still heard.
  CategoriesManager::DownloadCategoryVoices(category);
}

void Receiver::StopDownloadListening() {
  // Released after the current call returns, so a listener may end itself.
  auto listeners = std::move(downloadListeners);
  downloadListeners.clear();
  for (auto& l : listeners) l.Release();
}

void Receiver::InitiateCategoryPhrases() {
  const PhraseEntities entities = GeneratePhraseEntities(currentCategory);
  SendAction(ActionType::Start_category_listening, currentCategory.id);
  StartListening(entities.phrases, entities.paths, entities.names);
}

std::string Receiver::CreatePointCodeId(const Category& category, int index) {
  return PointCode::Create(category.id, index, category.default_voice);
}

// Entry i of each list describes phrase i. The name is a point code holding the category id and
// the index, which SetPhrasesFavoriteInitialStates later parses back from the point.
Receiver::PhraseEntities Receiver::GeneratePhraseEntities(const Category& category) {
  PhraseEntities entities;
  const int count = static_cast<int>(category.phrases.size());
  entities.names.reserve(count);
  entities.paths.reserve(count);
  entities.phrases.reserve(count);
  for (int i = 0; i < count; ++i) {
    entities.names.push_back(CreatePointCodeId(category, i));
    entities.paths.push_back(DataService::GetCategoriesPhrasePath(category, i));
    entities.phrases.push_back(category.phrases[i]);
  }
  return entities;
}

void Receiver::HandleFavoritesOpen() {
  auto* following = Following::Instance;
  // Set before StartListening, which reads it to mark the points as favourites.
  if (following) following->isFavorites = true;
  Following::panelState.UseFavorites();
  FadeSplash(false);
  auto* favorites = FavoriteManager::Instance;
  currentCategory = Category::Favorites(favorites ? favorites->GetLocalizedPhrasesOnly() : std::vector<std::string>{});
  if (currentCategory.phrases.empty()) {
    StartRoutine(ShowEmptyFavoritesLater());
    return;
  }
  // The manager cannot be null here: without one the phrase list above is empty and the method has
  // already returned.
  const auto entities = favorites->GeneratePhrasesEntities();
  // Favourites whose phrases all left the content leave nothing to play: an empty field would strand the user.
  if (entities.phrases.empty()) {
    StartRoutine(ShowEmptyFavoritesLater());
    return;
  }
  SendAction(ActionType::Start_favorites_listening, "Favorite", std::to_string(entities.phrases.size()));
  StartListening(entities.phrases, entities.paths, entities.names);
}

engine::Routine Receiver::ShowEmptyFavoritesLater() {
  co_await engine::WaitSeconds(EmptyFavoritesDelaySeconds);
  // Looked up after the wait, since the follower may have gone in the meantime.
  auto* following = Following::Instance;
  if (!following) co_return;
  if (following->Phrase && following->Phrase->gameObject()->Parent()) {
    engine::GameObject* box = following->Phrase->gameObject()->Parent();
    // A box hidden by its fader keeps opacity 0: switched on alone it stays unseen, and the
    // fade-in that follows would take it for shown already.
    if (auto* fader = box->GetComponent<Fader>()) {
      fader->FadeIn();
    } else {
      box->SetActive(true);
    }
  }
  engine::GameObject* points = engine::SceneManager::Find("Points");
  // Without an object named "Points" the follower's own position is used.
  following->OpenEmptyFavorites(points ? points->transform.position : following->gameObject()->transform.position);
}

void Receiver::StartMyPhrasesListening(const std::vector<std::string>& phrases, const std::vector<std::string>& paths,
                                       const std::vector<std::string>& names) {
  if (phrases.empty()) return;
  currentCategory =
      Category::OwnPhrases(phrases, DataService::Instance ? DataService::Instance->voices() : std::vector<Voice>{});
  StartListening(phrases, paths, names);
  Following::panelState.UseMyPhrases();
}

// The order of steps matters. The points must exist before SetRandomId counts them and before they
// get their names, and the names must be set before SetPhrasesFavoriteInitialStates, which finds
// each phrase's marks by its point's name.
void Receiver::StartListening(const std::vector<std::string>& phrases, const std::vector<std::string>& pathes,
                              const std::vector<std::string>& names) {
  GeneratePhraseDots(static_cast<int>(phrases.size()));
  SetRandomId();
  // Stands in for the children when there is no parent, so points can be a reference in both
  // cases; a list of unique_ptr cannot be copied.
  static const std::vector<std::unique_ptr<engine::GameObject>> none;
  const auto& points = pointParent ? pointParent->Children() : none;
  const bool favoritesListening = Following::Instance && Following::Instance->isFavorites;
  for (std::size_t k = 0; k < points.size() && k < names.size(); ++k) {
    points[k]->SetName(names[k]);
    if (favoritesListening && FavoriteManager::Instance) {
      FavoriteManager::Instance->SetPointFavoriteActive(points[k].get(), true);
    }
  }
  SetPhrasesFavoriteInitialStates();
  if (Following::Instance && id >= 0 && id < static_cast<int>(points.size())) {
    Following::Instance->Game(points[id]->transform.position,
                              ListeningPlan{currentCategory, phrases, pathes, names, id});
  }
  // The pointer leads to the member itself, so what a listener sees through it changes with the
  // next listening.
  OnCategoryListeningStarted.Invoke(&currentCategory);
}

// Row r holds 2r + 1 places, 2 units apart and centred on x = 0, and rows lie 3 units apart. The
// rows before r hold r * r points together. Index 2 of 4 falls in row 1 as its middle point, at
// (0, 3). GeneratePhraseDots uses the same formulas, so change both together.
engine::Vec2 Receiver::LayoutPosition(int index, int pointsCount) {
  int row = 0;
  int placed = 0;
  while (row < MaxRows - 1 && placed + 2 * row + 1 <= index) {
    placed += 2 * row + 1;
    ++row;
  }
  const int j = index - placed;
  const int remaining = pointsCount - placed;
  // For index 5 of 7, rows 0 and 1 take four points and three remain for the five places of row 2.
  // The step s is 8 / 2 = 4, so these points sit at x = -4, 0 and 4 instead of -4, -2 and 0.
  const float s = remaining < 2 * row + 1 && remaining > 1
                      ? static_cast<float>(2 * (2 * row + 1) - 2) / static_cast<float>(remaining - 1)
                      : 0.0f;
  const float x = s > 0 && j > 0 ? s * static_cast<float>(j) - 2.0f * row : 2.0f * static_cast<float>(j - row);
  return {x, 3.0f * row};
}

void Receiver::GeneratePhraseDots(int pointsCount) {
  if (!pointParent || !pointTemplate) return;
  std::uniform_real_distribution<float> dx(-0.5f, 0.5f);
  std::uniform_real_distribution<float> dy(0.0f, 3.0f);
  // New points are added after existing children, so both are counted. The max keeps a negative
  // count from turning into a huge size.
  pointParent->ReserveChildren(pointParent->Children().size() + static_cast<std::size_t>(std::max(pointsCount, 0)));
  int placed = 0;
  for (int r = 0; r < MaxRows && placed < pointsCount; ++r) {
    const int remaining = pointsCount - placed;
    const int rowSize = 2 * r + 1;
    // A partial last row spreads its points over the full row's width; one point alone sits at the left.
    const float s = remaining < rowSize && remaining > 1
                        ? static_cast<float>(2 * rowSize - 2) / static_cast<float>(remaining - 1)
                        : 0.0f;
    for (int j = 0; j < rowSize && placed < pointsCount; ++j, ++placed) {
      const float x = s > 0 && j > 0 ? s * static_cast<float>(j) - 2.0f * r : 2.0f * static_cast<float>(j - r);
      auto object = pointTemplate.Build();
      // The offsets keep neighbours in a full row at least 1 unit apart in x, and keep each point
      // between its own row's height and the next. The braces fix the order of the two draws, so
      // the same seed gives the same layout.
      object->transform.position = {x + dx(random), 3.0f * r + dy(random), 0};
      object->transform.rotation = {};
      pointParent->AddChild(std::move(object));
    }
  }
}

// Picks the start among the points whose phrases are not excluded, all equally likely. It relies
// on child i being phrase i.
void Receiver::SetRandomId() {
  const int n = pointParent ? static_cast<int>(pointParent->Children().size()) : 0;
  if (n <= 0) {
    id = 0;
    return;
  }
  std::vector<std::int32_t> excluded;
  if (BlackListManager::Instance) excluded = BlackListManager::Instance->GetPhrases(currentCategory.id);
  if (excluded.empty()) {
    id = std::uniform_int_distribution<int>(0, n - 1)(random);
    return;
  }
  std::vector<int> allowed;
  for (int i = 0; i < n; ++i) {
    // With five points and phrases 1 and 3 excluded, the choice is among 0, 2 and 4.
    if (std::find(excluded.begin(), excluded.end(), i) == excluded.end()) allowed.push_back(i);
  }
  // When every phrase is excluded, the first one is used, so id still refers to an existing point.
  if (allowed.empty()) {
    id = 0;
    return;
  }
  id = allowed[std::uniform_int_distribution<std::size_t>(0, allowed.size() - 1)(random)];
}

void Receiver::SetPhrasesFavoriteInitialStates() {
  if (!pointParent) return;
  auto* favorites = FavoriteManager::Instance;
  auto* blackList = BlackListManager::Instance;
  const auto* following = Following::Instance;
  const engine::Color plain = following ? following->pointsColor : engine::Color{};
  const engine::Color plainImpulse = following ? following->impulseColor : engine::Color{};
  for (const auto& child : pointParent->Children()) {
    engine::GameObject* point = child.get();
    const PointCode code = PointCode::Parse(point->Name());
    const bool favorite = favorites && favorites->IsContains(point->Name());
    const bool excluded = blackList && code.Valid() && blackList->IsPhraseInBlackList(code.categoryId, code.index, -1);
    if (favorites) favorites->SetPointFavoriteActive(point, favorite);
    if (blackList) blackList->SetPointBlackActive(point, excluded);
    // Exclusion wins over favourite for the colour, though both marks are set above. The last
    // branch also recolours plain points, so a mark that was removed leaves no tint.
    if (excluded && blackList) {
      TintPoint(point, blackList->BlackPointColor, blackList->BlackPointImpulseColor);
    } else if (favorite && favorites) {
      TintPoint(point, favorites->FavoritePointColor, favorites->FavoritePointImpulseColor);
    } else {
      TintPoint(point, plain, plainImpulse);
    }
  }
}

engine::Routine Receiver::ClearPhrases() {
  while (true) {
    auto* camera = engine::Camera::Main();
    if (!camera) break;
    const engine::Vec3 at = camera->Position();
    const float dx = at.x - destination.x;
    const float dy = at.y - destination.y;
    // Compares squares to avoid a root, and ignores depth: offsets of 0.2 and 0.2 give 0.08, which
    // is within 0.09. Without a main camera the loop ends and the points go at once.
    if (dx * dx + dy * dy <= CameraBackDistance * CameraBackDistance) break;
    co_await engine::NextFrame();
  }
  // Checked after the wait, because the parent may have changed while the camera was moving.
  if (!pointParent) co_return;
  for (const auto& child : pointParent->Children()) engine::GameObject::Destroy(child.get());
}

void Receiver::StartClearPhrases() { StartRoutine(ClearPhrases()); }

}  // namespace app
