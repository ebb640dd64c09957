#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/startup/content_records.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"

namespace app {

class CategoryBlock;
class ScrollViewController;

// The catalogue of categories, one tile each with the pinned ones first, and
// where a category's voice pack lives and whether it must be fetched.
class CategoriesManager : public engine::Component {
 public:
  static constexpr float TileSpacing = 12;

  static inline CategoriesManager* Instance = nullptr;
  // Asks every tile to refresh its pinned mark.
  static inline engine::Event<> OnShouldAllCategoriesUpdate;

  engine::GameObject* CategoriesContainer = nullptr;
  engine::ObjectTemplate CategoryTemplate;
  ScrollViewController* CategoriesScrollView = nullptr;
  engine::GameObject* Loading = nullptr;
  // Shown in place of the tiles while a search hides every one of them.
  engine::GameObject* NothingFound = nullptr;

  // Replaces every tile by one per registry category, pinned ones first.
  void BuildCategoriesList();
  // The registry order with the pinned ids moved ahead, each group keeping that order.
  static std::vector<Category> OrderedCategories(const std::vector<Category>& categories,
                                                 const std::vector<std::string>& pinned);
  // The height the shown tiles take, stacked top-down, or the nothing-found line's in their place.
  float ListHeight() const { return listHeight_; }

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

 protected:
  void Awake() override;
  void OnEnable() override;
  // Stacks the shown tiles, so a search closes the gaps of the hidden ones.
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  CategoryBlock* AddCategory(const Category& category);
  void LayOutTiles();

  bool built_ = false;
  float listHeight_ = 0;
};

}  // namespace app
