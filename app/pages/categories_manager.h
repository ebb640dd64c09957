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

// The catalogue of categories, one tile each with the pinned ones first. The list is laid out
// from the records; a tile is made when culling first comes near its place, so a catalogue of a
// thousand categories makes the few tiles of the first screen, and the rest as they are scrolled to.
// The tiles made stay, in catalogue order among the container's children.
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

  // Replaces the list by one entry per registry category, pinned ones first, and makes the tiles
  // near the view.
  void BuildCategoriesList();
  // The registry order with the pinned ids moved ahead, each group keeping that order; the
  // entries are the given ones, not copies.
  static std::vector<const Category*> OrderedCategories(const std::vector<Category>& categories,
                                                        const std::vector<std::string>& pinned);
  // The height the shown tiles take, stacked top-down, or the nothing-found line's in their place.
  float ListHeight() const { return listHeight; }
  // The categories in catalogue order, those the search hides included.
  std::size_t EntryCount() const { return entries.size(); }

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
  // Stacks the shown tiles after a search, so it closes the gaps of the hidden ones.
  void LateUpdate() override;
  // Between searches it has nothing to do.
  bool AtRest() const override { return !layoutDue; }
  void OnDestroy() override;

 private:
  struct Entry {
    const Category* category = nullptr;
    CategoryBlock* tile = nullptr;
    // Matches the search.
    bool shown = true;
    // The place among the shown entries.
    int row = 0;
  };

  CategoryBlock* AddCategory(std::size_t index);
  void Filter(const std::string& text);
  // Makes the tiles of the shown entries whose place lies within the range (distances below the
  // scrolled content's top, as culling measures them).
  void MakeTilesWithin(float from, float to);
  void LayOutTiles();

  std::vector<Entry> entries;
  std::vector<std::size_t> shownEntries;
  std::string query;
  bool listBuilt = false;
  bool layoutDue = false;
  float listHeight = 0;
};

}  // namespace app
