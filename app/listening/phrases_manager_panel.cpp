/*
 * Lists a category's phrases as rows whose marks can be changed one by one or cleared together.
 * Template builds the empty panel, and InitPanel must then be called to fill it: it copies the
 * category, replaces the old rows and lays out the new ones. The rows write to the favourite and
 * exclusion managers, which hold the marks for the whole list. When the panel is disabled, it
 * announces the change, saves both managers and, if marks remain, may start downloading the
 * category's recordings.
 */
#include "app/listening/phrases_manager_panel.h"

#include "app/net/action_log_events.h"
#include "app/pages/categories_manager.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/black_list_manager.h"
#include "app/state/favorite_manager.h"
#include "app/state/point_code.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"

namespace app {
namespace {

constexpr float ContentTop = -6;
// Height kept free above the scroll area for the description and the clear button; the scroll view
// starts right below it.
constexpr float HeaderBand = 96;

}  // namespace

void PhrasesManagerPanel::Start() {
  if (ActionLogEvents::instance) ActionLogEvents::instance->SendAction(ActionType::Open_phrases_manager);
}

// Can be called again for another category: the scroll position, the rows, the listener and the
// cull list are all reset before new rows are made.
void PhrasesManagerPanel::InitPanel(const Category& category) {
  currentCategory = category;
  if (ContentBlock && ContentBlock->rect) {
    // Only y is reset, so a list scrolled down earlier opens at its top again.
    ContentBlock->rect->SetAnchoredPosition({ContentBlock->rect->AnchoredPosition().x, ContentTop});
  }
  // Emptied before the objects are destroyed, so the list holds no pointers to rows that are going
  // away.
  phraseItems.clear();
  if (ParentObject) {
    for (const auto& child : ParentObject->Children()) engine::GameObject::Destroy(child.get());
  }
  if (ClearStatesButton) {
    ClearStatesButton->RemoveAllListeners();
    ClearStatesButton->AddListener([this] { ClearStates(); });
  }
  if (ScrollView) ScrollView->ClearItemsList();
  if (!ParentObject || !PhraseItemTemplate) return;
  for (int i = 0; i < static_cast<int>(currentCategory.phrases.size()); ++i) {
    auto* item = PhraseItemTemplate.Instantiate<PhraseItem>(ParentObject);
    if (!item) continue;
    if (ScrollView) ScrollView->AddItemToList(item->gameObject());
    phraseItems.push_back(item);
    // The row keeps the address of the category it is given, so it gets the panel's own copy and
    // not the parameter, which may be gone after this call.
    item->InitPhrase(currentCategory.phrases[i], i, currentCategory);
  }
  LayOutItems();
}

// Stacks the rows downwards from the top. With rows 84 high the first covers 0 to -84, and the
// second starts ItemSpacing below that. The content's height includes one spacing after the last
// row.
void PhrasesManagerPanel::LayOutItems() {
  float top = 0;
  for (auto* item : phraseItems) {
    auto& rect = item->gameObject()->rect;
    if (!rect) continue;
    const float height = rect->SizeDelta().y;
    *rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - height}, {0, -top}};
    top += height + ItemSpacing;
  }
  if (ParentObject && ParentObject->rect) ParentObject->rect->SetSize({0, top});
  // Comes last because which rows are visible depends on the positions and the content size set
  // above.
  if (ScrollView) ScrollView->UpdateVisibility();
}

void PhrasesManagerPanel::ClearStates() {
  auto* favorites = FavoriteManager::Instance;
  auto* blackList = BlackListManager::Instance;
  // Nothing is written here: the list saves both records once when it closes.
  for (int i = 0; i < static_cast<int>(currentCategory.phrases.size()); ++i) {
    if (favorites)
      favorites->Remove(PointCode::Create(currentCategory.id, i, currentCategory.default_voice), nullptr, false);
    if (blackList) blackList->Remove(currentCategory.id, i, nullptr, false);
  }
  // The managers do not touch the rows, so each row is told to read its marks again.
  for (auto* item : phraseItems) item->UpdateButtonsStatus();
}

void PhrasesManagerPanel::OnDisable() {
  // An empty id means that no category was set, so there is nothing to announce or save.
  if (currentCategory.id.empty()) return;
  CategoriesManager::OnShouldAllCategoriesUpdate.Invoke();
  auto* favorites = FavoriteManager::Instance;
  auto* blackList = BlackListManager::Instance;
  // Both marks live in one record: written once for the two.
  const auto save = [&] {
    if (favorites) favorites->Save();
    if (blackList) blackList->Save();
  };
  if (auto* settings = AppUserSettingsManager::Instance) {
    settings->SaveOnce(save);
  } else {
    // Without the settings manager the two records are still saved, just not joined into one
    // write.
    save();
  }
  // Counted after ClearStates and single taps have taken effect, so a list that was just cleared
  // starts no download.
  const bool hasMarks = (favorites && favorites->CountPhrasesByCategoryId(currentCategory.id) > 0) ||
                        (blackList && blackList->GetPhrasesCount(currentCategory.id) > 0);
  // Only a marked category needs its recordings now, for a favourites listening.
  if (hasMarks && CategoriesManager::ShouldCategoryAudioBeDownloaded(currentCategory)) {
    CategoriesManager::DownloadCategoryVoices(currentCategory);
  }
}

engine::ObjectTemplate PhrasesManagerPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<PhrasesManagerPanel>("PhrasesManagerPanel", PanelFrame::Kind::Sheet,
                                                       PanelFrame::Tr("phrases_manager", "Phrase list"));
    auto* panel = root->GetComponent<PhrasesManagerPanel>();
    // InitPanel makes no rows without this template, so it is set while the panel is built.
    panel->PhraseItemTemplate = PhraseItem::Template();
    auto* content = PanelFrame::Content(*root);

    auto* description = PanelFrame::AddText(
        content, "Description",
        PanelFrame::Tr("phrases_manager_description",
                       "Mark the phrases you love and exclude the ones that don't suit you."),
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -HeaderBand + 8}, {-170, 0}}, theme::CaptionSize + 1, theme::TextSecondary);
    description->alignment = engine::TextAlignment::Left;
    panel->ClearStatesButton =
        PanelFrame::AddButton(content, "ClearStatesButton", PanelFrame::Tr("clear_all", "Clear all"),
                              {{1, 1}, {1, 1}, {1, 1}, {-156, -theme::ButtonHeight - 14}, {0, -14}}, false);

    auto* scroll = PanelFrame::AddVerticalScroll(
        content, "ScrollView", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, -HeaderBand}}, "ContentBlock");
    auto* view = scroll->gameObject();
    auto* block = scroll->content;
    panel->ScrollView = view->AddComponent<ScrollViewController>();
    panel->ScrollView->scrollView = scroll;
    panel->ScrollView->ContentBlock = block;
    panel->ContentBlock = block;
    // The scroll content plays both parts: InitPanel moves it to reset the scroll position and
    // hangs the rows under it.
    panel->ParentObject = block;
    return root;
  });
}

}  // namespace app
