/*
 * Turns the registry's categories into a vertical list whose tiles are built as culling nears
 * them, or all at once without a scroll view. BuildCategoriesList makes the entries, LayOutTiles
 * numbers the matching ones as rows, and AddCategory builds a tile at its entry's row, so the
 * layout has to run before tiles are made. A search changes flags and visibility at once but
 * leaves the restacking to LateUpdate. shownEntries holds indices into entries and has to be
 * refilled whenever the list or the search changes.
 */
#include "app/pages/categories_manager.h"

#include <algorithm>
#include <cmath>

#include "app/content/data_service.h"
#include "app/pages/category_block.h"
#include "app/pages/category_search.h"
#include "app/pages/scroll_view_controller.h"
#include "app/state/app_user_settings_manager.h"

namespace app {
namespace {

// The distance from one row's top to the next, 92 + 12 = 104. Placing tiles and finding the rows
// in view both rest on it.
constexpr float RowStep = CategoryBlock::Height + CategoriesManager::TileSpacing;

}  // namespace

void CategoriesManager::Awake() { Instance = this; }

void CategoriesManager::OnDestroy() {
  // A newer manager may have taken Instance in its Awake already; the old one must not clear it.
  if (Instance == this) Instance = nullptr;
}

void CategoriesManager::OnEnable() {
  // Enabling again must neither subscribe a second time nor throw away the tiles already made.
  if (listBuilt) return;
  listBuilt = true;
  Subscribe(CategorySearch::onSearchValueChanged, [this](const std::string& query) { Filter(query); });
  // Comes before the build: with a scroll view, this handler is the one way tiles get made, the
  // first screen's included.
  if (CategoriesScrollView) {
    Subscribe(CategoriesScrollView->onCulling, [this](float from, float to) { MakeTilesWithin(from, to); });
  }
  BuildCategoriesList();
}

std::vector<const Category*> CategoriesManager::OrderedCategories(const std::vector<Category>& categories,
                                                                  const std::vector<std::string>& pinned) {
  std::vector<const Category*> ordered;
  ordered.reserve(categories.size());
  for (const auto& category : categories) ordered.push_back(&category);
  const auto isPinned = [&pinned](const Category* c) {
    return std::find(pinned.begin(), pinned.end(), c->id) != pinned.end();
  };
  // The pinned list's own order does not count: registry a, b, c, d with d, b pinned gives b, d,
  // a, c. A pinned id the registry lacks is ignored.
  std::stable_partition(ordered.begin(), ordered.end(), isPinned);
  return ordered;
}

void CategoriesManager::BuildCategoriesList() {
  if (CategoriesContainer) {
    for (const auto& child : CategoriesContainer->Children()) engine::GameObject::Destroy(child.get());
  }
  if (CategoriesScrollView) CategoriesScrollView->ClearItemsList();
  // The entries point at the tiles just destroyed, so they go with them.
  entries.clear();
  const auto* registry = DataService::Instance;
  const auto* settings = AppUserSettingsManager::Instance;
  if (registry && CategoriesContainer) {
    // A named empty list lets the conditional below yield a reference, so the pinned ids are not
    // copied.
    static const std::vector<std::string> NonePinned;
    const auto& pinned = settings ? settings->data.pinned_categories : NonePinned;
    for (const Category* category : OrderedCategories(registry->categories(), pinned)) {
      // A rebuild (a pin from the category's panel) keeps the search the field still shows.
      entries.push_back(Entry{category, nullptr, CategorySearch::Matches(category->name, query)});
    }
  }
  // Gives the rows that AddCategory and MakeTilesWithin read below.
  LayOutTiles();
  if (CategoriesScrollView) {
    CategoriesScrollView->UpdateVisibility();
  } else {
    // Nothing culls the list: every tile is made and drawn.
    for (std::size_t i = 0; i < entries.size(); ++i) AddCategory(i);
  }
  if (Loading) Loading->SetActive(false);
}

CategoryBlock* CategoriesManager::AddCategory(std::size_t index) {
  Entry& entry = entries[index];
  // Safe to repeat for the same index: a tile already made is returned as it is.
  if (entry.tile || !CategoryTemplate || !CategoriesContainer) return entry.tile;
  auto built = CategoryTemplate.Build();
  auto* tile = built->GetComponent<CategoryBlock>();
  if (!tile) return nullptr;
  // Culling draws a tile when it first shows it.
  if (CategoriesScrollView) tile->HideUntilShown();
  // Without a scroll view, entries hidden by the search get a tile too. It starts inactive, and
  // LayOutTiles places it once it matches again.
  built->SetActive(entry.shown);
  if (built->rect) built->rect->SetAnchoredPosition({built->rect->AnchoredPosition().x, -entry.row * RowStep});
  auto* object = CategoriesContainer->AddChild(std::move(built));
  // Kept in catalogue order among the children: a tile made after a later one goes before it.
  for (std::size_t later = index + 1; later < entries.size(); ++later) {
    // With tiles for entries 2 and 5, a new tile for 3 takes the place of 5's and pushes that one
    // back. With no later tile it stays where AddChild put it.
    if (!entries[later].tile) continue;
    object->SetSiblingIndex(entries[later].tile->gameObject()->SiblingIndex());
    break;
  }
  if (CategoriesScrollView) CategoriesScrollView->AddItemToList(object);
  entry.tile = tile;
  tile->InitCategoryBlockData(*entry.category);
  return tile;
}

void CategoriesManager::Filter(const std::string& text) {
  query = text;
  for (auto& entry : entries) {
    entry.shown = CategorySearch::Matches(entry.category->name, query);
    if (entry.tile) entry.tile->gameObject()->SetActive(entry.shown);
  }
  // Rows stay those of the previous search until LateUpdate, so several changes in one frame cost
  // a single layout.
  layoutDue = true;
}

void CategoriesManager::MakeTilesWithin(float from, float to) {
  if (!CategoriesContainer || !CategoriesScrollView || shownEntries.empty()) return;
  const float top = CategoriesScrollView->PlaceOf(*CategoriesContainer, 1);
  // One row more at either end: culling decides on the exact place of what is made.
  const float first = std::floor((from - top) / RowStep) - 1;
  // With the list at the content's top, a range of 0 to 1000 gives first -1 and last 10 + 1 = 11,
  // so rows 0 to 11 are made.
  const float last = std::ceil((to - top) / RowStep) + 1;
  const auto count = static_cast<float>(shownEntries.size());
  // Clamped while still a float, because converting a negative float to an unsigned type is
  // undefined.
  const auto begin = static_cast<std::size_t>(std::clamp(first, 0.0f, count));
  const auto end = static_cast<std::size_t>(std::clamp(last + 1, 0.0f, count));
  for (std::size_t row = begin; row < end; ++row) AddCategory(shownEntries[row]);
}

void CategoriesManager::LateUpdate() {
  if (!layoutDue) return;
  layoutDue = false;
  LayOutTiles();
  // A search moves tiles without scrolling: those brought into view are made and drawn.
  if (CategoriesScrollView) CategoriesScrollView->UpdateVisibility();
}

void CategoriesManager::LayOutTiles() {
  if (!CategoriesContainer) return;
  shownEntries.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& entry = entries[i];
    if (!entry.shown) continue;
    // Hidden entries take no row: with the second of three hidden, the third gets row 1 and its
    // tile moves from -208 to -104.
    entry.row = static_cast<int>(shownEntries.size());
    shownEntries.push_back(i);
    // An entry without a tile still takes its row; AddCategory reads it when the tile is made.
    if (!entry.tile || !entry.tile->gameObject()->rect) continue;
    auto& rect = *entry.tile->gameObject()->rect;
    const engine::Vec2 at{rect.AnchoredPosition().x, -entry.row * RowStep};
    if (rect.AnchoredPosition() != at) rect.SetAnchoredPosition(at);
  }
  const float rows = static_cast<float>(shownEntries.size());
  // No gap follows the last tile: three rows take 3 * 104 - 12 = 300.
  listHeight = rows > 0 ? rows * RowStep - TileSpacing : 0;
  // Only a search hides tiles, so tiles with none shown mean a query without a match.
  if (!NothingFound) return;
  NothingFound->SetActive(!entries.empty() && shownEntries.empty());
  if (NothingFound->ActiveSelf() && NothingFound->rect) listHeight = NothingFound->rect->SizeDelta().y;
}

}  // namespace app
