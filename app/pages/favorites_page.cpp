#include "app/pages/favorites_page.h"

#include "app/pages/favorites_phrase.h"
#include "app/state/favorite_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"

namespace app {

void FavoritesPage::Awake() {
  Instance = this;
  FavoriteManager::refreshFavoritesPage = [] {
    if (Instance) Instance->UpdatePlaceholder();
  };
}

void FavoritesPage::OnDestroy() {
  if (Instance != this) return;
  Instance = nullptr;
  FavoriteManager::refreshFavoritesPage = nullptr;
}

void FavoritesPage::Start() {
  if (!PlayButton) return;
  PlayButton->AddListener([] {
    if (!FavoriteManager::OnFavoriteListeningOpen.Empty()) FavoriteManager::OnFavoriteListeningOpen.Invoke();
  });
}

void FavoritesPage::OnEnable() {
  if (ParentContainer) {
    for (const auto& child : ParentContainer->Children()) engine::GameObject::Destroy(child.get());
    if (auto* favorites = FavoriteManager::Instance) favorites->InitFavoritesPage(ParentContainer);
  }
  UpdatePlaceholder();
}

void FavoritesPage::UpdatePlaceholder() {
  const auto* favorites = FavoriteManager::Instance;
  const bool empty = !favorites || favorites->GetLocalizedPhrasesOnly().empty();
  for (auto* object : Placeholder) {
    if (object) object->SetActive(empty);
  }
}

int FavoritesPage::CardCount() const {
  if (!ParentContainer) return 0;
  int count = 0;
  for (const auto& child : ParentContainer->Children()) {
    if (!child->IsDestroyed() && child->GetComponent<FavoritesPhrase>()) ++count;
  }
  return count;
}

void FavoritesPage::LateUpdate() {
  if (!ParentContainer) return;
  int row = 0;
  for (const auto& child : ParentContainer->Children()) {
    if (child->IsDestroyed()) continue;
    if (auto* card = child->GetComponent<FavoritesPhrase>()) card->PlaceAt(row++);
  }
  if (ParentContainer->rect) {
    ParentContainer->rect->SetSize(
        {0, static_cast<float>(row) * (FavoritesPhrase::CardHeight + FavoritesPhrase::CardSpacing)});
  }
}

FavoritesPage* FavoritesPage::Create(engine::GameObject* parent) {
  auto* object = parent->AddChild("FavoritesPage");
  object->rect = engine::RectTransform::Stretch();
  auto* page = object->AddComponent<FavoritesPage>();

  constexpr float PlayHeight = theme::ButtonHeight;
  auto* description = PanelFrame::AddText(
      object, "Description", PanelFrame::Tr("favorites_description", "All the phrases you marked with a heart."),
      {{0, 1}, {1, 1}, {0.5f, 1}, {4, -56}, {-4, -8}}, theme::CaptionSize + 1, theme::TextSecondary);
  description->alignment = engine::TextAlignment::Left;
  description->raycastTarget = false;

  auto* scroll = PanelFrame::AddVerticalScroll(
      object, "Favorites", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, PlayHeight + 20}, {0, -68}}, "ParentContainer");
  auto* view = scroll->gameObject();
  page->ParentContainer = scroll->content;

  // The empty state: a soft heart above a line of text.
  auto* empty = view->AddChild("Placeholder");
  empty->rect = engine::RectTransform::Stretch();
  auto* heart = empty->AddChild("Heart");
  heart->rect = engine::RectTransform{{0.5f, 0.62f}, {0.5f, 0.62f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
  // Opaque (the soft gold over the sky), so the overlapping pieces read as one heart.
  const engine::Color soft = engine::Color::Rgb(92, 72, 74);
  PanelFrame::AddShape(heart, "Square", {56, 56}, {0, -6}, soft, 4, 45);
  PanelFrame::AddShape(heart, "Left", {56, 56}, {-20, 14}, soft, 28);
  PanelFrame::AddShape(heart, "Right", {56, 56}, {20, 14}, soft, 28);
  auto* text = PanelFrame::AddText(
      empty, "Text",
      PanelFrame::Tr("favorites_page_empty_text",
                     "You have no favourite phrases yet. While listening, tap the heart to keep a phrase here."),
      {{0, 0.2f}, {1, 0.5f}, {0.5f, 0.5f}, {24, 0}, {-24, 0}}, theme::BodySize, theme::TextSecondary);
  text->raycastTarget = false;
  page->Placeholder = {empty};

  page->PlayButton = PanelFrame::AddButton(object, "PlayButton", PanelFrame::Tr("play", "Play"),
                                           {{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 8 + PlayHeight}});
  return page;
}

}  // namespace app
