/*
 * Shows one phrase as a row and lets the user mark it as a favourite or exclude it. InitPhrase
 * ties the row to a phrase by category and index; a tap then changes the mark in its manager, and
 * UpdateButtonsStatus reads both managers again and redraws both icons. The row keeps no copy of
 * the marks, so after a change made elsewhere UpdateButtonsStatus must be called to bring it up to
 * date.
 */
#include "app/listening/phrase_item.h"

#include "app/content/data_service.h"
#include "app/state/black_list_manager.h"
#include "app/state/favorite_manager.h"
#include "app/state/point_code.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {
namespace {

constexpr float ButtonSize = 48;

// Gives back the button and hands its glyph text out through image. The glyph ignores touches so
// that they reach the round background, where the button sits.
engine::Button* AddIconButton(engine::GameObject* parent, const std::string& name, float right, engine::Text** image) {
  auto* background = PanelFrame::AddImage(
      parent, name, {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-right - ButtonSize, -ButtonSize / 2}, {-right, ButtonSize / 2}},
      theme::SurfaceRaised, ButtonSize / 2);
  auto* button = background->gameObject()->AddComponent<engine::Button>();
  *image = PanelFrame::AddText(background->gameObject(), "Image", "", engine::RectTransform::Stretch(), 24,
                               theme::TextPrimary);
  (*image)->raycastTarget = false;
  (*image)->wrap = false;
  return button;
}

}  // namespace

void PhraseItem::Start() {
  // Without the server the marks could not follow the user; the list is read-only then.
  if (!DataService::Instance || !DataService::Instance->isOfflineMode()) return;
  if (FavoriteButton) FavoriteButton->gameObject()->SetActive(false);
  if (BlackListButton) BlackListButton->gameObject()->SetActive(false);
}

void PhraseItem::InitPhrase(const std::string& phraseText, int index, const Category& category) {
  if (phrase) phrase->text = phraseText;
  currentCategory = &category;
  currentPhraseIndex = index;
  if (FavoriteButton) {
    // Old listeners go first: if a row were set up twice, one tap would toggle the mark twice and
    // change nothing.
    FavoriteButton->RemoveAllListeners();
    FavoriteButton->AddListener([this] { ToggleFavorite(); });
  }
  if (BlackListButton) {
    BlackListButton->RemoveAllListeners();
    BlackListButton->AddListener([this] { ToggleBlackList(); });
  }
  UpdateButtonsStatus();
}

// Reads currentCategory without a check, so callers must make sure it is set. The code includes
// the category's default voice; ClearStates builds it the same way to find the same mark.
std::string PhraseItem::PointCodeOf() const {
  return PointCode::Create(currentCategory->id, currentPhraseIndex, currentCategory->default_voice);
}

void PhraseItem::ToggleFavorite() {
  if (!currentCategory) return;
  if (auto* favorites = FavoriteManager::Instance) favorites->Toggle(PointCodeOf(), nullptr, true);
  // Both icons are refreshed, as the two marks affect each other: a heart tapped on an excluded
  // phrase is taken back here.
  UpdateButtonsStatus();
}

void PhraseItem::ToggleBlackList() {
  if (!currentCategory) return;
  if (auto* blackList = BlackListManager::Instance) {
    blackList->Toggle(currentCategory->id, currentPhraseIndex, nullptr, true);
  }
  UpdateButtonsStatus();
}

// More than a redraw: it also drops the favourite mark of an excluded phrase.
void PhraseItem::UpdateButtonsStatus() {
  if (!currentCategory) return;
  auto* favorites = FavoriteManager::Instance;
  auto* blackList = BlackListManager::Instance;
  const std::string code = PointCodeOf();
  const bool excluded = blackList && blackList->IsPhraseInBlackList(currentCategory->id, currentPhraseIndex, -1);
  // An excluded phrase is never a favourite too.
  if (excluded && favorites) favorites->Remove(code, nullptr, true);
  // Asked only after the removal above, so the heart is already empty in the same pass.
  Show(FavoriteImage, favorites && favorites->IsContains(code) ? FavoriteActiveIcon : FavoriteIcon);
  Show(BlackListImage, excluded ? BlackActiveIcon : BlackIcon);
}

void PhraseItem::Show(engine::Text* image, const Icon& icon) {
  if (!image) return;
  image->text = icon.glyph;
  image->color = icon.color;
}

engine::ObjectTemplate PhraseItem::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("PhraseItem");
    // The height set here, 84, is what LayOutItems reads to stack the rows.
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -Height}, {0, 0}};
    auto* item = root->AddComponent<PhraseItem>();
    auto* row =
        PanelFrame::AddImage(root.get(), "Row", engine::RectTransform::Stretch(), theme::Surface, theme::CornerRadius);
    item->phrase = PanelFrame::AddText(row->gameObject(), "Phrase", "",
                                       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {18, 6}, {-2 * ButtonSize - 40, -6}},
                                       theme::BodySize - 3, theme::TextPrimary);
    item->phrase->alignment = engine::TextAlignment::Left;
    item->phrase->raycastTarget = false;
    // Measured from the right edge, the heart covers 120 to 72 and the exclude button 62 to 14.
    // The phrase ends at 136, which leaves 16 before the heart.
    item->FavoriteButton = AddIconButton(row->gameObject(), "FavoriteButton", ButtonSize + 24, &item->FavoriteImage);
    item->BlackListButton = AddIconButton(row->gameObject(), "BlackListButton", 14, &item->BlackListImage);
    item->FavoriteIcon = {"\u2661", theme::TextSecondary};
    item->FavoriteActiveIcon = {"\u2665", theme::Accent};
    item->BlackIcon = {"\u2298", theme::TextSecondary};
    // Same glyph as BlackIcon, so only the colour tells the states apart; IsExcludedShown compares
    // colours for that reason.
    item->BlackActiveIcon = {"\u2298", theme::DangerSoft};
    return root;
  });
}

}  // namespace app
