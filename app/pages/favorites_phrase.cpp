/*
 * Shows one favourite as a card and takes the card away when that favourite is removed. The
 * removal event of FavoriteManager reaches handleRemovePhrase, which compares the removed code
 * with determinator. PlaceAt derives the position from the row number alone, so a list can move a
 * card without building it again. Template lays the card out as for row 0 and sets the text
 * pointers that the setters write through.
 */
#include "app/pages/favorites_phrase.h"

#include "app/state/favorite_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"

namespace app {

void FavoritesPhrase::SetPhraseText(const std::string& text) {
  if (PhraseText) PhraseText->text = text;
}

void FavoritesPhrase::SetCategoryName(const std::string& text) {
  if (CategoryNameText) CategoryNameText->text = text;
}

void FavoritesPhrase::PlaceAt(int row) {
  auto* object = gameObject();
  if (!object->rect) return;
  // Offsets from the parent's top edge are negative going down. Row 2 gives top = 2 × 140 = 280,
  // so the card covers 280 to 408 below the edge.
  const float top = static_cast<float>(row) * (CardHeight + CardSpacing);
  *object->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - CardHeight}, {0, -top}};
}

// Subscribed on the first enable rather than at Start, so a removal in the
// frame the card appears still reaches it.
void FavoritesPhrase::OnEnable() {
  // A card can be enabled repeatedly; without the flag each time would add another subscription.
  if (subscribed) return;
  subscribed = true;
  Subscribe(FavoriteManager::OnFavoritePhraseRemoved,
            [this](const std::string& removed) { handleRemovePhrase(removed); });
}

void FavoritesPhrase::handleRemovePhrase(const std::string& removed) {
  // The event goes to every subscribed card, so the code decides whose turn it is. The page
  // listens to the same event and may have destroyed this card already.
  if (removed != determinator || gameObject()->IsDestroyed()) return;
  engine::GameObject::Destroy(gameObject());
}

engine::ObjectTemplate FavoritesPhrase::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("FavoritesPhrase");
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -CardHeight}, {0, 0}};
    auto* background = root->AddComponent<engine::Image>();
    background->color = theme::SurfaceRaised;
    background->cornerRadius = theme::CornerRadius;
    auto* card = root->AddComponent<FavoritesPhrase>();

    constexpr float RemoveSize = 44;
    // Keeps both texts clear of the remove button: 44 for the button and 14 on each side of it, so
    // they end 72 short of the right edge.
    constexpr float TextRight = -(RemoveSize + 2 * 14.0f);
    card->PhraseText =
        PanelFrame::AddText(root.get(), "PhraseText", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {20, 40}, {TextRight, -14}},
                            theme::BodySize, theme::TextPrimary);
    card->PhraseText->alignment = engine::TextAlignment::Left;
    card->CategoryNameText =
        PanelFrame::AddText(root.get(), "CategoryNameText", "", {{0, 0}, {1, 0}, {0.5f, 0}, {20, 10}, {TextRight, 36}},
                            theme::CaptionSize, theme::Accent);
    card->CategoryNameText->alignment = engine::TextAlignment::Left;
    // The strip from 10 to 36 has room for one line, and the phrase's area begins just above it at
    // 40.
    card->CategoryNameText->wrap = false;

    auto* remove = PanelFrame::AddImage(
        root.get(), "RemoveButton",
        {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-RemoveSize - 14, -RemoveSize / 2}, {-14, RemoveSize / 2}}, theme::Surface,
        RemoveSize / 2);
    card->RemoveButton = remove->gameObject()->AddComponent<engine::Button>();
    auto* cross = PanelFrame::AddText(remove->gameObject(), "Text", "\u00d7", engine::RectTransform::Stretch(),
                                      theme::TitleSize, theme::TextSecondary);
    // Lets a tap on the cross reach the button's image beneath it.
    cross->raycastTarget = false;
    return root;
  });
}

}  // namespace app
