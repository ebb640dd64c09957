/*
 * Creates an own category or edits the name and icon of an existing one. The optional category
 * decides which: it is empty for a new one and filled by SetCategory for an existing one. The
 * arrows step currentIcon through the icon art, and HandleSave builds an item from the input field
 * and currentIcon, then changes the stored category or adds a new one.
 */
#include "app/ownphrases/my_phrases_category_edit_panel.h"

#include "app/net/action_log_events.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_widgets.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/util/guid.h"

namespace app {

void MyPhrasesCategoryEditPanel::Awake() {
  FaderPanel::Awake();
  if (PrevButton) PrevButton->AddListener([this] { ChangeIcon(-1); });
  if (NextButton) NextButton->AddListener([this] { ChangeIcon(1); });
  if (SaveButton) SaveButton->AddListener([this] { HandleSave(); });
  MyPhrasesWidgets::SetIcon(icon, currentIcon);
}

void MyPhrasesCategoryEditPanel::SetCategory(const MyPhraseCategoryItem& item) {
  // Opened for a category that exists: the title says it is edited, not added.
  PanelFrame::SetTitle(PanelFrame::Title(*gameObject()), PanelFrame::Tr("edit", "Edit"));
  category = item;
  if (inputField) inputField->SetText(item.name);
  currentIcon = item.icon;
  MyPhrasesWidgets::SetIcon(icon, currentIcon);
}

void MyPhrasesCategoryEditPanel::ChangeIcon(int delta) {
  // At least 1, so that the modulo below doesn't divide by zero when there is no icon art.
  const int count = std::max(1, MyPhrasesWidgets::iconArt.count);
  // Wraps at both ends. The count is added because % keeps the sign of a negative number: with 5
  // icons, a step back from 0 gives -1 % 5 = -1, then -1 + 5 = 4, the last icon; a step on from 4
  // gives 0.
  currentIcon = ((currentIcon + delta) % count + count) % count;
  MyPhrasesWidgets::SetIcon(icon, currentIcon);
}

void MyPhrasesCategoryEditPanel::HandleSave() {
  MyPhraseCategoryItem item;
  // This id serves a new category only. An existing one gets its own id back below, because
  // ChangeCategory finds the stored item by it.
  item.id = engine::NewGuid();
  item.name = MyPhrasesData::TrimTyped(inputField ? inputField->text() : std::string());
  item.icon = currentIcon;
  item.pollingCategory = category && category->pollingCategory;
  item.active = true;
  if (category) {
    item.id = category->id;
  } else if (auto* log = ActionLogEvents::instance) {
    log->SendAction(ActionType::Add_own_phrases_category);
  }
  // A name that is empty after trimming saves nothing and leaves the panel open.
  if (item.name.empty()) return;
  if (category) {
    MyPhrasesData::ChangeCategory(item);
  } else {
    // With false the lookup goes by id, and the id is fresh, so the category is added even if
    // another one has the same name.
    MyPhrasesData::GetOrAddNewCategory(item, false);
  }
  if (inputField) inputField->SetText("");
  HidePanel();
}

engine::ObjectTemplate MyPhrasesCategoryEditPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<MyPhrasesCategoryEditPanel>("MyPhrasesCategoryEditPanel", PanelFrame::Kind::Dialog,
                                                              PanelFrame::Tr("add_category", "Add category"));
    auto* panel = root->GetComponent<MyPhrasesCategoryEditPanel>();
    auto* content = PanelFrame::Content(*root);
    panel->inputField =
        MyPhrasesWidgets::AddInput(content, "inputField", PanelFrame::Tr("category_name", "Category name"),
                                   {{0, 1}, {1, 1}, {0.5f, 1}, {0, -60}, {0, -8}}, false);
    // The icon is 64 square. The arrows are 36 square, stand 28 away on either side and share its
    // centre line, 112 below the top.
    panel->icon = MyPhrasesWidgets::AddIcon(content, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-32, -144}, {32, -80}});
    panel->PrevButton = MyPhrasesWidgets::AddRoundButton(content, "PrevButton", "\u2039",
                                                         {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-96, -130}, {-60, -94}});
    panel->NextButton = MyPhrasesWidgets::AddRoundButton(content, "NextButton", "\u203a",
                                                         {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {60, -130}, {96, -94}});
    panel->SaveButton = PanelFrame::AddButton(content, "SaveButton", PanelFrame::Tr("save", "Save"),
                                              {{0, 1}, {1, 1}, {0.5f, 1}, {0, -164 - theme::ButtonHeight}, {0, -164}});
    return root;
  });
}

}  // namespace app
