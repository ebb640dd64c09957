/*
 * Holds the list of phrase codes in rows and builds cards just for the stretch of it near the
 * visible part. Enabling the page refills rows from FavoriteManager, sizes the container for the
 * full list and builds the first stretch; LateUpdate then moves that stretch along with the
 * scrolling. When the manager announces a removal, the code leaves rows, the cards below move up
 * and the stretch is filled again. builtRows ties each card to its index in rows, so a change to
 * rows must also renumber or drop those entries before ShowRowsInView runs.
 */
#include "app/pages/favorites_page.h"

#include <algorithm>
#include <cmath>

#include "app/pages/favorites_phrase.h"
#include "app/state/favorite_card.h"
#include "app/state/favorite_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"

namespace app {

namespace {

// The distance from one card's top to the next, 128 + 12 = 140. It must equal the step
// FavoritesPhrase::PlaceAt uses, or the rows computed as visible would not be the ones on screen.
constexpr float RowHeight = FavoritesPhrase::CardHeight + FavoritesPhrase::CardSpacing;
// The view's height until the layout has given it one.
constexpr float UnmeasuredView = 1000;

}  // namespace

void FavoritesPage::Awake() {
  Instance = this;
  // The hook is a single static slot, so it goes through Instance instead of capturing this and
  // does nothing once no page is there.
  FavoriteManager::refreshFavoritesPage = [] {
    if (Instance) Instance->UpdatePlaceholder();
  };
  // Before any card's, so the row is gone when the cards hear of it.
  Subscribe(FavoriteManager::OnFavoritePhraseRemoved, [this](const std::string& code) { HandleRemoved(code); });
}

void FavoritesPage::OnDestroy() {
  // If another page's Awake has taken over Instance, the pointer and the hook belong to that page,
  // and clearing them here would cut it off from refreshes.
  if (Instance != this) return;
  Instance = nullptr;
  FavoriteManager::refreshFavoritesPage = nullptr;
}

void FavoritesPage::Start() {
  if (!PlayButton) return;
  PlayButton->AddListener([] { FavoriteManager::OnFavoriteListeningOpen.Invoke(); });
}

void FavoritesPage::OnEnable() {
  Rebuild();
  UpdatePlaceholder();
}

void FavoritesPage::Rebuild() {
  rows.clear();
  builtRows.clear();
  if (!ParentContainer) return;
  for (const auto& child : ParentContainer->Children()) engine::GameObject::Destroy(child.get());
  if (auto* favorites = FavoriteManager::Instance) {
    // A favourite whose phrase is not found gets no row.
    for (auto& code : favorites->GetLocalizedPhrasesOnly()) {
      if (favorites->GetPhraseByDeterminator(code)) rows.push_back(std::move(code));
    }
  }
  // The height counts every row, built or not, so the scroll range fits the whole list: 10 rows
  // give 1400.
  if (ParentContainer->rect) ParentContainer->rect->SetSize({0, static_cast<float>(rows.size()) * RowHeight});
  // Forced, because the range may come out the same as before although its cards have just been
  // destroyed.
  ShowRowsInView(true);
}

void FavoritesPage::ShowRowsInView(bool force) {
  if (!ParentContainer || !ParentContainer->rect) return;
  const auto* scroll =
      ParentContainer->Parent() ? ParentContainer->Parent()->GetComponent<engine::ScrollRect>() : nullptr;
  const float measured = scroll ? scroll->ViewBounds().height : 0;
  const float view = measured > 0 ? measured : UnmeasuredView;
  const float scrolled = ParentContainer->rect->AnchoredPosition().y;
  const int count = static_cast<int>(rows.size());
  // Example with scrolled 1000 and a view of 800: from is floor(500 / 140) = 3 and to is ceil(2300
  // / 140) = 17, so rows 3 to 16 are built. At the top, floor(-500 / 140) = -4 is clamped to 0.
  // Clamping to between from and count keeps the range from turning negative when the list is
  // scrolled past its end.
  const int from = std::clamp(static_cast<int>(std::floor((scrolled - BuiltBeyondView) / RowHeight)), 0, count);
  const int to = std::clamp(static_cast<int>(std::ceil((scrolled + view + BuiltBeyondView) / RowHeight)), from, count);
  if (!force && from == shownFrom && to == shownTo) return;
  shownFrom = from;
  shownTo = to;

  // Marks, by offset from the first row, which rows of the new range already have a card. Those
  // cards are kept, and the loop below builds only the rest.
  std::vector<bool> built(static_cast<std::size_t>(to - from), false);
  std::erase_if(builtRows, [&](const BuiltRow& b) {
    if (b.row >= from && b.row < to) {
      built[static_cast<std::size_t>(b.row - from)] = true;
      return false;
    }
    // A card also destroys itself when its favourite is removed, hence the check first.
    if (!b.card->gameObject()->IsDestroyed()) engine::GameObject::Destroy(b.card->gameObject());
    return true;
  });
  auto* favorites = FavoriteManager::Instance;
  if (!favorites) return;
  for (int row = from; row < to; ++row) {
    if (built[static_cast<std::size_t>(row - from)]) continue;
    // A row that yields no card is not recorded, so it is tried again the next time the range is
    // worked out anew.
    if (auto* card = favorites->InitPhraseCard(rows[static_cast<std::size_t>(row)], ParentContainer, row)) {
      builtRows.push_back({row, card});
    }
  }
}

void FavoritesPage::HandleRemoved(const std::string& code) {
  // Every row of the code: a damaged record may hold it twice, and each card of it goes.
  std::vector<int> removed;
  // Walking upwards leaves removed in ascending order, which the binary searches below depend on.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == code) removed.push_back(static_cast<int>(i));
  }
  if (removed.empty()) return;
  std::erase(rows, code);
  std::erase_if(builtRows, [&](BuiltRow& b) {
    if (std::binary_search(removed.begin(), removed.end(), b.row)) {
      if (!b.card->gameObject()->IsDestroyed()) engine::GameObject::Destroy(b.card->gameObject());
      return true;
    }
    // The number of removed rows above this card is how far it moves up. With rows 2 and 5
    // removed, the card of row 7 goes to row 5 and the card of row 4 to row 3.
    const auto above = std::lower_bound(removed.begin(), removed.end(), b.row) - removed.begin();
    if (above > 0) {
      b.row -= static_cast<int>(above);
      b.card->PlaceAt(b.row);
    }
    return false;
  });
  if (ParentContainer && ParentContainer->rect) {
    ParentContainer->rect->SetSize({0, static_cast<float>(rows.size()) * RowHeight});
  }
  // The rows that moved up into the built range get their cards.
  ShowRowsInView(true);
}

// Asks the manager rather than rows, so it can run without a rebuild. A missing manager counts as
// having no favourites.
void FavoritesPage::UpdatePlaceholder() {
  const auto* favorites = FavoriteManager::Instance;
  const bool empty = !favorites || !favorites->HasLocalizedPhrases();
  for (auto* object : Placeholder) {
    if (object) object->SetActive(empty);
  }
}

int FavoritesPage::CardCount() const {
  if (!ParentContainer) return 0;
  int count = 0;
  for (const auto& child : ParentContainer->Children()) {
    // Destroyed cards are passed over in case they are still among the children.
    if (!child->IsDestroyed() && child->GetComponent<FavoritesPhrase>()) ++count;
  }
  return count;
}

// While scrolling stays within the same range of rows, this returns before touching a card.
void FavoritesPage::LateUpdate() { ShowRowsInView(false); }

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
  // The placeholder goes under the scroll view, not under its content, because Rebuild destroys
  // every child of ParentContainer.
  auto* view = scroll->gameObject();
  page->ParentContainer = scroll->content;

  // The empty state: a soft heart above a line of text.
  auto* empty = view->AddChild("Placeholder");
  empty->rect = engine::RectTransform::Stretch();
  auto* heart = empty->AddChild("Heart");
  heart->rect = engine::RectTransform{{0.5f, 0.62f}, {0.5f, 0.62f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
  // Opaque (the soft gold over the sky), so the overlapping pieces read as one heart.
  const engine::Color soft = engine::Color::Rgb(92, 72, 74);
  // A square turned by 45 degrees makes the point, and two discs as wide as its side make the
  // lobes. The middles of its upper edges lie 28 × 0.707, about 20, to each side and above its
  // centre, which puts the discs at (±20, 14).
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
