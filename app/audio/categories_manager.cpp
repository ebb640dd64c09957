/*
 * Fills a container with one tile per category, keeps the shown tiles stacked from the top, and
 * works out which voice pack a category plays from. The first enable builds the list; a later
 * rebuild needs a direct call to BuildCategoriesList, while the stacking is redone in every
 * LateUpdate. The static voice methods touch no tile: they compare the stored choice and version
 * with the registry and the disk, and pass a download on as an event.
 */
#include "app/audio/categories_manager.h"

#include <algorithm>

#include "app/audio/voice_download_manager.h"
#include "app/pages/category_block.h"
#include "app/pages/scroll_view_controller.h"
#include "app/startup/base_urls.h"
#include "app/startup/data_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/prefs_service.h"
#include "engine/core/log.h"
#include "engine/files/files.h"

namespace app {

void CategoriesManager::Awake() { Instance = this; }

// Another instance may have taken over Instance in its Awake by now, and that one must stay
// registered.
void CategoriesManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// built_ keeps the tiles when the object is hidden and shown again.
void CategoriesManager::OnEnable() {
  if (built_) return;
  built_ = true;
  BuildCategoriesList();
}

std::vector<Category> CategoriesManager::OrderedCategories(const std::vector<Category>& categories,
                                                           const std::vector<std::string>& pinned) {
  std::vector<Category> ordered = categories;
  const auto isPinned = [&pinned](const Category& c) {
    return std::find(pinned.begin(), pinned.end(), c.id) != pinned.end();
  };
  // Stable, so both groups keep the registry order: categories a, b, c, d with d and b pinned, in
  // that order, give b, d, a, c. A pinned id without a category has no effect.
  std::stable_partition(ordered.begin(), ordered.end(), isPinned);
  return ordered;
}

void CategoriesManager::BuildCategoriesList() {
  if (CategoriesContainer) {
    for (const auto& child : CategoriesContainer->Children()) engine::GameObject::Destroy(child.get());
  }
  // The scroll view keeps its own list of tiles, which must not go on naming the ones just
  // destroyed.
  if (CategoriesScrollView) CategoriesScrollView->ClearItemsList();
  const auto* registry = DataService::Instance;
  const auto* settings = AppUserSettingsManager::Instance;
  // Without a registry the list stays empty, yet the steps below still run and take the loading
  // sign away.
  if (registry && CategoriesContainer) {
    static const std::vector<std::string> NonePinned;
    const auto& pinned = settings ? settings->data.pinned_categories : NonePinned;
    for (const auto& category : OrderedCategories(registry->categories(), pinned)) AddCategory(category);
  }
  // Positions come first, because the visibility update depends on where the tiles lie.
  LayOutTiles();
  if (CategoriesScrollView) CategoriesScrollView->UpdateVisibility();
  if (Loading) Loading->SetActive(false);
}

// Returns null when there is no template or it yields no tile; the build then goes on with the
// next category.
CategoryBlock* CategoriesManager::AddCategory(const Category& category) {
  if (!CategoryTemplate) return nullptr;
  auto* tile = CategoryTemplate.Instantiate<CategoryBlock>(CategoriesContainer);
  if (!tile) return nullptr;
  if (CategoriesScrollView) CategoriesScrollView->AddItemToList(tile->gameObject());
  tile->InitCategoryBlockData(category);
  return tile;
}

void CategoriesManager::LateUpdate() { LayOutTiles(); }

// Three tiles 100 high land at 0, -112 and -224 and give a list height of 324. With the middle one
// hidden, the third moves up to -112 and the height is 212.
void CategoriesManager::LayOutTiles() {
  if (!CategoriesContainer) return;
  float top = 0;
  bool anyTile = false;
  bool moved = false;
  for (const auto& child : CategoriesContainer->Children()) {
    // Tiles destroyed by a rebuild can still be among the children, so they must not take up room.
    if (child->IsDestroyed() || !child->rect) continue;
    // Set before the active check, so that hidden tiles count too: that tells an empty list from a
    // search without a match.
    anyTile = true;
    if (!child->ActiveSelf()) continue;
    const float height = child->rect->SizeDelta().y;
    // Compared before the position is overwritten. An unchanged list computes the same offsets
    // each frame and so causes no extra visibility update.
    moved = moved || child->rect->AnchoredPosition().y != -top;
    child->rect->SetAnchoredPosition({child->rect->AnchoredPosition().x, -top});
    top += height + TileSpacing;
  }
  // Takes off the spacing added after the last tile; with none shown there is none to take off.
  listHeight_ = top > 0 ? top - TileSpacing : 0;
  // A search moves tiles without scrolling: culled ones brought into view must be drawn.
  if (moved && CategoriesScrollView) CategoriesScrollView->UpdateVisibility();
  // Only a search hides tiles, so tiles with none shown mean a query without a match.
  if (!NothingFound) return;
  NothingFound->SetActive(anyTile && top == 0);
  if (NothingFound->ActiveSelf() && NothingFound->rect) listHeight_ = NothingFound->rect->SizeDelta().y;
}

std::string CategoriesManager::CurrentVoice(const Category& category) {
  return PrefsService::GetCategoryVoice(category.id, category.default_voice);
}

std::string CategoriesManager::VoicePackUrl(const std::string& voiceId) {
  return BaseUrls::voicesBaseUrl + "/" + voiceId + ".zip";
}

// Only whole names of dots are refused, so "a..b" passes. An embedded null character is refused
// because C file calls would end the path there.
bool CategoriesManager::IsSafeFileName(std::string_view name, std::string_view what) {
  const bool safe = !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
                    name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
  if (!safe) {
    engine::Log::Error("Refused " + std::string(what) + " \"" + std::string(name) +
                       "\": not a plain file name, nothing is written");
  }
  return safe;
}

bool CategoriesManager::ShouldCategoryAudioBeDownloaded(const Category& category) {
  const std::string voice = CurrentVoice(category);
  // Read before the new version is stored below, or the comparison would always find them equal.
  // With 2 stored and audio_version 3 the answer is true; asked again with the files present, it
  // is false.
  const int stored = PrefsService::GetCategoryLatestVersion(category.id, voice);
  // A voice id that would lead out of the Audio folder is neither probed nor
  // fetched; playback then finds no files and says so.
  if (!IsSafeFileName(voice, "voice id")) return false;
  const bool present = engine::FileExists(DataService::GetCategoriesPhrasePath(category, 0));
  PrefsService::SetCategoryLatestVersion(category.id, category.audio_version, voice);
  return category.audio_version != stored || !present;
}

void CategoriesManager::DownloadCategoryVoices(const Category& category) {
  engine::Log::Info("DownloadCategoryVoices");
  engine::Log::Info(category.id + " " + category.name);
  const std::string voice = CurrentVoice(category);
  if (!IsSafeFileName(voice, "voice id")) return;
  const std::string url = VoicePackUrl(voice);
  // For the voice "anna" the file name is "anna.zip" and the folder "anna".
  const std::string fileName = url.substr(url.rfind('/') + 1);
  const std::string destinationFolder = fileName.substr(0, fileName.find('.'));
  // The voice passed already, but the derived pieces can still fail: ".x" gives the file ".x.zip"
  // and, cut at its first dot, an empty folder name.
  if (!IsSafeFileName(fileName, "voice pack file name") || !IsSafeFileName(destinationFolder, "voice pack folder")) {
    return;
  }
  const std::string zipFilePath = engine::JoinPath(engine::PersistentDataPath(), fileName);
  VoiceDownloadManager::OnVoicesDownload.Invoke(url, zipFilePath, destinationFolder);
}

}  // namespace app
