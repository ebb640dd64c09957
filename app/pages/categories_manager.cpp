#include "app/pages/categories_manager.h"

#include <algorithm>

#include "app/content/data_service.h"
#include "app/pages/category_block.h"
#include "app/pages/scroll_view_controller.h"
#include "app/state/app_user_settings_manager.h"

namespace app {

void CategoriesManager::Awake() { Instance = this; }

void CategoriesManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CategoriesManager::OnEnable() {
  if (listBuilt) return;
  listBuilt = true;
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
  std::stable_partition(ordered.begin(), ordered.end(), isPinned);
  return ordered;
}

void CategoriesManager::BuildCategoriesList() {
  if (CategoriesContainer) {
    for (const auto& child : CategoriesContainer->Children()) engine::GameObject::Destroy(child.get());
  }
  if (CategoriesScrollView) CategoriesScrollView->ClearItemsList();
  const auto* registry = DataService::Instance;
  const auto* settings = AppUserSettingsManager::Instance;
  if (registry && CategoriesContainer) {
    static const std::vector<std::string> NonePinned;
    const auto& pinned = settings ? settings->data.pinned_categories : NonePinned;
    for (const Category* category : OrderedCategories(registry->categories(), pinned)) AddCategory(*category);
  }
  LayOutTiles();
  if (CategoriesScrollView) CategoriesScrollView->UpdateVisibility();
  if (Loading) Loading->SetActive(false);
}

CategoryBlock* CategoriesManager::AddCategory(const Category& category) {
  if (!CategoryTemplate) return nullptr;
  auto built = CategoryTemplate.Build();
  auto* tile = built->GetComponent<CategoryBlock>();
  if (!tile) return nullptr;
  // A culled list draws a tile when culling first shows it: of a long catalogue, only those near the view.
  if (CategoriesScrollView) tile->HideUntilShown();
  CategoriesContainer->AddChild(std::move(built));
  if (CategoriesScrollView) CategoriesScrollView->AddItemToList(tile->gameObject());
  tile->InitCategoryBlockData(category);
  return tile;
}

void CategoriesManager::LateUpdate() { LayOutTiles(); }

void CategoriesManager::LayOutTiles() {
  if (!CategoriesContainer) return;
  float top = 0;
  bool anyTile = false;
  bool moved = false;
  for (const auto& child : CategoriesContainer->Children()) {
    if (child->IsDestroyed() || !child->rect) continue;
    anyTile = true;
    if (!child->ActiveSelf()) continue;
    const float height = child->rect->SizeDelta().y;
    moved = moved || child->rect->AnchoredPosition().y != -top;
    child->rect->SetAnchoredPosition({child->rect->AnchoredPosition().x, -top});
    top += height + TileSpacing;
  }
  listHeight = top > 0 ? top - TileSpacing : 0;
  // A search moves tiles without scrolling: culled ones brought into view must be drawn.
  if (moved && CategoriesScrollView) CategoriesScrollView->UpdateVisibility();
  // Only a search hides tiles, so tiles with none shown mean a query without a match.
  if (!NothingFound) return;
  NothingFound->SetActive(anyTile && top == 0);
  if (NothingFound->ActiveSelf() && NothingFound->rect) listHeight = NothingFound->rect->SizeDelta().y;
}

}  // namespace app
