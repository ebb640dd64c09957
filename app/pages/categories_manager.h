#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/audio/voice_packs.h"
#include "app/content/content_records.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"

namespace app {

class CategoryBlock;
class ScrollViewController;

// The catalogue of categories, one tile each with the pinned ones first.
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
  // The registry order with the pinned ids moved ahead, each group keeping that order; the
  // entries are the given ones, not copies.
  static std::vector<const Category*> OrderedCategories(const std::vector<Category>& categories,
                                                        const std::vector<std::string>& pinned);
  // The height the shown tiles take, stacked top-down, or the nothing-found line's in their place.
  float ListHeight() const { return listHeight; }

  // The voice pack rules, under the names the catalogue's callers know.
  static std::string CurrentVoice(const Category& category) { return VoicePacks::CurrentVoice(category); }
  static std::string VoicePackUrl(const std::string& voiceId) { return VoicePacks::VoicePackUrl(voiceId); }
  static bool ShouldCategoryAudioBeDownloaded(const Category& category) {
    return VoicePacks::ShouldCategoryAudioBeDownloaded(category);
  }
  static void DownloadCategoryVoices(const Category& category) { VoicePacks::DownloadCategoryVoices(category); }
  static bool IsSafeFileName(std::string_view name, std::string_view what) {
    return VoicePacks::IsSafeFileName(name, what);
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  // Stacks the shown tiles, so a search closes the gaps of the hidden ones.
  void LateUpdate() override;
  // It lays out again what moved; with nothing moved it changes nothing.
  bool AtRest() const override { return true; }
  void OnDestroy() override;

 private:
  CategoryBlock* AddCategory(const Category& category);
  void LayOutTiles();

  bool listBuilt = false;
  float listHeight = 0;
};

}  // namespace app
