/*
 * Lists the phrases of one own category and lets the user play them, add one or edit the category.
 * SetCategory is meant to run once per panel: it creates a row for each phrase and doesn't clear
 * earlier rows. From then on the panel follows the data through events: a change to its category
 * updates the header, and an added phrase gets a row at the top. HandlePlay makes the active
 * phrases the listening selection and moves on to the voice selector.
 */
#include "app/ownphrases/my_phrases_category_panel.h"

#include "app/ownphrases/my_phrases_category_edit_panel.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_edit_panel.h"
#include "app/ownphrases/my_phrases_page.h"
#include "app/ownphrases/my_phrases_panels.h"
#include "app/ownphrases/my_phrases_phrase.h"
#include "app/ownphrases/my_phrases_widgets.h"
#include "app/prefs/prefs_service.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/scroll_rect.h"

namespace app {

void MyPhrasesCategoryPanel::Awake() {
  FaderPanel::Awake();
  if (PlayCategoryButton) PlayCategoryButton->AddListener([this] { HandlePlay(); });
  if (AddPhrase) {
    AddPhrase->AddListener([this] {
      auto* page = MyPhrasesPage::Instance;
      if (auto* edit = page ? page->OpenPhraseEditPanel(nullptr) : nullptr) edit->SetCategory(category.id);
    });
  }
  if (EditCategory) {
    EditCategory->AddListener([this] {
      auto* panels = MyPhrasesPanels::Instance;
      if (auto* edit = panels ? panels->CreateMyPhrasesCategoryEditPanel() : nullptr) {
        // The editor is filled before it is shown. A saved change comes back through
        // OnCategoryChanged, so no callback from the editor is needed.
        edit->SetCategory(category);
        edit->Show();
      }
    });
  }
  Subscribe(MyPhrasesData::OnCategoryChanged, [this](const MyPhraseCategoryItem& changed) {
    // Calls ShowCategory rather than SetCategory, which would create all the phrase rows a second
    // time.
    if (changed.id == category.id) ShowCategory(changed);
  });
  Subscribe(MyPhrasesData::OnPhraseAdded, [this](const MyPhraseItem& added) {
    if (added.categoryId != category.id || !Parent) return;
    MyPhrasesPage::InstantiatePhrase(added, PhraseTemplate, Parent, true);
    // Expects the row just created to be the last child and moves it to the front, so that the
    // newest phrase appears first.
    if (!Parent->Children().empty()) Parent->Children().back()->SetSiblingIndex(0);
    if (NoPhrasesBlock) NoPhrasesBlock->SetActive(false);
  });
}

void MyPhrasesCategoryPanel::SetCategory(const MyPhraseCategoryItem& categoryItem) {
  ShowCategory(categoryItem);
  // A polling category can be neither extended nor edited from this panel, so both buttons are
  // hidden.
  if (categoryItem.pollingCategory) {
    if (AddPhrase) AddPhrase->gameObject()->SetActive(false);
    if (EditCategory) EditCategory->gameObject()->SetActive(false);
    // Without the add button beside it, Listen takes the whole row, centred.
    if (PlayCategoryButton && PlayCategoryButton->gameObject()->rect) {
      PlayCategoryButton->gameObject()->rect->offsetMax.x = 0;
    }
  }
  bool any = false;
  for (const auto& phrase : MyPhrasesData::GetPhraseItems()) {
    if (phrase.categoryId != categoryItem.id) continue;
    MyPhrasesPage::InstantiatePhrase(phrase, PhraseTemplate, Parent, true);
    any = true;
  }
  // Inactive phrases count too: the placeholder appears only when the category has no phrase at
  // all.
  if (NoPhrasesBlock) NoPhrasesBlock->SetActive(!any);
}

void MyPhrasesCategoryPanel::ShowCategory(const MyPhraseCategoryItem& item) {
  category = item;
  if (CategoryName) CategoryName->text = item.name;
  MyPhrasesWidgets::SetIcon(Icon, item.icon);
}

void MyPhrasesCategoryPanel::HandlePlay() {
  std::vector<MyPhraseItem> active;
  for (const auto& phrase : MyPhrasesData::GetPhraseItems()) {
    // Only the phrase's own switch counts. The category's switch isn't looked at, so a category
    // that is off can still be played from here.
    if (phrase.categoryId == category.id && phrase.active) active.push_back(phrase);
  }
  auto* page = MyPhrasesPage::Instance;
  // With nothing to play, the button opens the phrase editor for this category instead, and this
  // panel stays open.
  if (active.empty()) {
    if (auto* edit = page ? page->OpenPhraseEditPanel(nullptr) : nullptr) edit->SetCategory(category.id);
    return;
  }
  HidePanel();
  // Set before the voice selector opens, so that GetActivePhraseItems returns just these phrases
  // from then on.
  MyPhrasesData::SetCurrentPhrasesToListening(std::move(active));
  // True for an ordinary category; for a polling category only when CategoryExitCount isn't 0.
  const bool withMyOwnVoice = !category.pollingCategory || PrefsService::CategoryExitCount.Get() != 0;
  MyPhrasesPage::ShowVoicesSelector(withMyOwnVoice);
}

// The rows are stacked again on each late update, so code that adds or moves rows needs no layout
// step of its own.
void MyPhrasesCategoryPanel::LateUpdate() { MyPhrasesWidgets::StackRows(Parent, MyPhrasesPage::RowGap); }

engine::ObjectTemplate MyPhrasesCategoryPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<MyPhrasesCategoryPanel>("MyPhrasesCategoryPanel", PanelFrame::Kind::Sheet,
                                                          PanelFrame::Tr("my_own_phrases", "My phrases"));
    auto* panel = root->GetComponent<MyPhrasesCategoryPanel>();
    panel->PhraseTemplate = MyPhrasesPhrase::Template();
    auto* content = PanelFrame::Content(*root);
    panel->Icon = MyPhrasesWidgets::AddIcon(content, {{0, 1}, {0, 1}, {0, 1}, {0, -52}, {44, -8}});
    panel->CategoryName =
        PanelFrame::AddText(content, "CategoryName", "", {{0, 1}, {1, 1}, {0.5f, 1}, {56, -52}, {-56, -8}},
                            theme::BodySize + 2, theme::TextPrimary);
    panel->CategoryName->alignment = engine::TextAlignment::Left;
    panel->EditCategory = MyPhrasesWidgets::AddRoundButton(content, "EditCategory", "\u270e",
                                                           {{1, 1}, {1, 1}, {1, 1}, {-40, -48}, {-4, -12}});
    // The bottom inset keeps the list clear of the buttons: they end at ButtonHeight + 8 and the
    // list starts at ButtonHeight + 20, which leaves 12.
    auto* scroll = PanelFrame::AddVerticalScroll(
        content, "Phrases", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, theme::ButtonHeight + 20}, {0, -64}}, "Parent");
    panel->Parent = scroll->content;
    auto* none = PanelFrame::AddText(
        content, "NoPhrasesBlock", PanelFrame::Tr("add_my_phrases_placeholder", "Add your own phrases"),
        {{0, 0.4f}, {1, 0.6f}, {0.5f, 0.5f}, {16, 0}, {-16, 0}}, theme::BodySize, theme::TextSecondary);
    none->raycastTarget = false;
    panel->NoPhrasesBlock = none->gameObject();
    const float h = theme::ButtonHeight;
    // Ends h + 10 before the right edge: h for the square add button and 10 for the gap.
    panel->PlayCategoryButton = PanelFrame::AddButton(content, "PlayCategoryButton", PanelFrame::Tr("listen", "Listen"),
                                                      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-h - 10, 8 + h}});
    panel->AddPhrase =
        MyPhrasesWidgets::AddRoundButton(content, "AddPhrase", "+", {{1, 0}, {1, 0}, {1, 0}, {-h, 8}, {0, 8 + h}});
    return root;
  });
}

}  // namespace app
