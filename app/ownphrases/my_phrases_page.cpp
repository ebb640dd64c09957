/*
 * Builds the own-phrases page and keeps its rows, its placeholder and the stored phrases in step.
 * Create lays out the objects and hands the page its row templates; the first OnEnable fills the
 * list and subscribes to the menu, row, edit panel and data events. Rows hold copies of their
 * items and report changes through events, which the page writes back to MyPhrasesData. Listening
 * runs from the menu button to the voice selector, and from the chosen voice to an event of
 * MyPhrasesDownloader. Instance and the open selector are shared state outside the single page
 * object.
 */
#include "app/ownphrases/my_phrases_page.h"

#include <algorithm>

#include "app/net/action_log_events.h"
#include "app/ownphrases/my_phrases_category.h"
#include "app/ownphrases/my_phrases_category_edit_panel.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_downloader.h"
#include "app/ownphrases/my_phrases_edit_panel.h"
#include "app/ownphrases/my_phrases_menu.h"
#include "app/ownphrases/my_phrases_panels.h"
#include "app/ownphrases/my_phrases_phrase.h"
#include "app/ownphrases/my_phrases_widgets.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"

namespace app {
namespace {

// Matches by id and overwrites the first hit. An item that is no longer stored is ignored, so a
// late event from a row cannot add it back.
template <class T>
void ReplaceStored(std::vector<T>& items, const T& item) {
  auto stored = std::find_if(items.begin(), items.end(), [&](const T& i) { return i.id == item.id; });
  if (stored != items.end()) *stored = item;
}

// The one voice selector open for own phrases; hidden once a voice is chosen.
engine::GameObject* openSelector = nullptr;

}  // namespace

void MyPhrasesPage::Awake() {
  Instance = this;
  // The hook captures nothing and looks Instance up at call time, so it acts on the current page
  // and does nothing once there is none.
  MyPhrasesData::refreshPlaceholder = [] {
    if (Instance) Instance->UpdatePlaceholder();
  };
}

void MyPhrasesPage::OnDestroy() {
  // When a newer page has taken over Instance, the hook belongs to it as well, and clearing either
  // here would cut the newer page off.
  if (Instance != this) return;
  Instance = nullptr;
  MyPhrasesData::refreshPlaceholder = nullptr;
}

void MyPhrasesPage::OnEnable() {
  // Enabling can happen repeatedly; without this guard each time would add the rows again and
  // subscribe every handler twice, so one click would open two panels.
  if (built) return;
  built = true;
  Build();
  UpdatePlaceholder();
  if (FindOutMoreButton) {
    FindOutMoreButton->AddListener([] {
      if (auto* panels = OverlayHost::Instance) panels->ShowMyPhrasesInfoTutorialPanel();
    });
  }
  Subscribe(MyPhrasesMenu::OnStartListeningButtonClick, [this] { HandleStartListening(); });
  Subscribe(MyPhrasesMenu::OnOpenEditPanelButtonClick, [this] { OpenPhraseEditPanel(nullptr); });
  Subscribe(MyPhrasesMenu::OnOpenEditCategoryPanelButtonClick, [this] { OpenCategoryPanel(); });
  Subscribe(MyPhrasesPhrase::OnPhraseEdit, [this](const MyPhraseItem& item) { OpenPhraseEditPanel(&item); });
  Subscribe(MyPhrasesEditPanel::OnPhraseSubmit, [this](const MyPhraseItem& item) { OnPhraseSubmit(item); });
  Subscribe(MyPhrasesData::OnCategoryAdded, [this](const MyPhraseCategoryItem& category) {
    InstantiateCategory(MyPhrasesData::GetOrAddNewCategory(category, false));
  });
  // A sign-in brings the server's record, and with it other phrases.
  Subscribe(AppUserSettingsManager::OnUserAuthStatusChanged, [this](bool) {
    // The old rows must go before Build, which only adds. StackRows skips destroyed children, so
    // they take no space among the new rows.
    if (PhasesListParent) {
      for (const auto& child : PhasesListParent->Children()) engine::GameObject::Destroy(child.get());
    }
    Build();
    UpdatePlaceholder();
  });
  Subscribe(MyPhrasesData::OnCategoryRemoved, [this] { UpdatePlaceholder(); });
  Subscribe(MyPhrasesData::OnPhraseRemoved, [this](const MyPhraseItem&) { UpdatePlaceholder(); });
  Subscribe(MyPhrasesCategory::OnEdit, [](const MyPhraseCategoryItem& category) {
    if (auto* panels = OverlayHost::Instance) panels->ShowMyPhrasesCategoryPanel(category);
  });
  Subscribe(MyPhrasesCategory::OnActiveChange, [this](const MyPhraseCategoryItem& category) {
    // The row changed only its own copy, so the stored category has to be replaced before
    // SavePhrases is called.
    ReplaceStored(MyPhrasesData::GetPhrasesContainer().categories, category);
    MyPhrasesData::SavePhrases();
    UpdatePlaceholder();
  });
  Subscribe(MyPhrasesPhrase::OnPhraseActiveChange, [this](const MyPhraseItem& item) {
    ReplaceStored(MyPhrasesData::GetPhraseItems(), item);
    MyPhrasesData::SavePhrases();
    UpdatePlaceholder();
  });
}

void MyPhrasesPage::Build() {
  if (!PhasesListParent) return;
  auto categories = MyPhrasesData::GetPhrasesCategories(false);
  // InstantiateCategory puts each row at index 0, so the list comes out reversed: the polling
  // categories, moved to the end here, finish on top. For A, P, B with P polling, the partition
  // gives A, B, P and the page shows P, B, A.
  std::stable_partition(categories.begin(), categories.end(),
                        [](const MyPhraseCategoryItem& c) { return !c.pollingCategory; });
  for (const auto& category : categories) InstantiateCategory(category);
  for (const auto& phrase : MyPhrasesData::GetPhraseItems()) {
    // Phrases that have a category get no row here.
    if (phrase.categoryId.empty()) InstantiatePhrase(phrase, PhraseTemplate, PhasesListParent, false);
  }
}

// The list and the placeholder are shown in turn, never together. One category without phrases
// already counts as content; the active flags play no part.
void MyPhrasesPage::UpdatePlaceholder() {
  const auto& container = MyPhrasesData::GetPhrasesContainer();
  const bool empty = container.phraseItems.empty() && container.categories.empty();
  if (AvailablePhrasesPanel) AvailablePhrasesPanel->SetActive(!empty);
  for (auto* object : placeholder) {
    if (object) object->SetActive(empty);
  }
}

// A null phraseItem means a new phrase. The panel is filled before it is shown. Returns null when
// there is no panel manager or it gives no panel, and currentEditingPhrase then keeps its earlier
// value.
MyPhrasesEditPanel* MyPhrasesPage::OpenPhraseEditPanel(const MyPhraseItem* phraseItem) {
  auto* panels = MyPhrasesPanels::Instance;
  auto* panel = panels ? panels->CreateMyPhrasesEditPanel() : nullptr;
  if (!panel) return nullptr;
  if (phraseItem) {
    panel->SetPhrase(*phraseItem);
    // A copy of the phrase as it was before editing; OnPhraseSubmit compares its category with the
    // submitted one.
    currentEditingPhrase = *phraseItem;
  } else {
    panel->InitiateCategoriesList();
    currentEditingPhrase.reset();
  }
  panel->Show();
  return panel;
}

void MyPhrasesPage::OpenCategoryPanel() {
  auto* panels = MyPhrasesPanels::Instance;
  if (auto* panel = panels ? panels->CreateMyPhrasesCategoryEditPanel() : nullptr) panel->Show();
}

void MyPhrasesPage::InstantiateCategory(const MyPhraseCategoryItem& category) {
  if (!PhasesListParent || !PhrasesCategoryTemplate) return;
  auto* row = PhrasesCategoryTemplate.Instantiate<MyPhrasesCategory>(PhasesListParent);
  if (!row) return;
  row->SetCategory(category);
  // Moves the row to the top, so a category added later appears above the existing rows.
  row->gameObject()->SetSiblingIndex(0);
}

void MyPhrasesPage::InstantiatePhrase(const MyPhraseItem& phraseItem, const engine::ObjectTemplate& phraseTemplate,
                                      engine::GameObject* parent, bool isInCategory) {
  if (!parent || !phraseTemplate) return;
  if (auto* row = phraseTemplate.Instantiate<MyPhrasesPhrase>(parent)) row->SetPhrase(phraseItem, isInCategory);
}

// Tells an edit from a new phrase by looking for the id among the stored items. A new phrase gets
// a row here only if it has no category.
void MyPhrasesPage::OnPhraseSubmit(const MyPhraseItem& item) {
  const auto& items = MyPhrasesData::GetPhraseItems();
  const bool stored = std::any_of(items.begin(), items.end(), [&](const MyPhraseItem& p) { return p.id == item.id; });
  if (stored) {
    // A phrase taken out of its category has no row on the page yet, so one is added. For a change
    // from category "a" to none, the page gains a row, while a category row handling the change
    // removes itself. A phrase that had no category before already has its row, and adding another
    // would show it twice.
    if (currentEditingPhrase && !currentEditingPhrase->categoryId.empty() && item.categoryId.empty()) {
      InstantiatePhrase(item, PhraseTemplate, PhasesListParent, false);
    }
    MyPhrasesData::ChangePhrase(item);
    return;
  }
  MyPhrasesData::AddNewPhrase(item);
  UpdatePlaceholder();
  if (item.categoryId.empty()) InstantiatePhrase(item, PhraseTemplate, PhasesListParent, false);
}

void MyPhrasesPage::HandleStartListening() {
  // nullopt names no particular set of phrases: this button starts a listening of all active ones.
  // With none active the tutorial opens instead of the voice selector.
  MyPhrasesData::SetCurrentPhrasesToListening(std::nullopt);
  if (MyPhrasesData::GetActivePhraseItems().empty()) {
    ShowTutorial();
    return;
  }
  ShowVoicesSelector(true);
}

void MyPhrasesPage::ShowTutorial() {
  auto* panels = MyPhrasesPanels::Instance;
  if (auto* tutorial = panels ? panels->CreateMyPhrasesTutorial() : nullptr) tutorial->Show();
}

void MyPhrasesPage::ShowVoicesSelector(bool withMyOwnVoice) {
  auto* panels = OverlayHost::Instance;
  if (!panels) return;
  // The callback has no captures, so it finds the panel through openSelector, which is assigned
  // when the call returns. It is hidden and the pointer cleared before the voice is handled, so a
  // repeated callback does not hide it again.
  openSelector = panels->ShowOwnPhrasesVoicesSelector(withMyOwnVoice, [](const Voice& voice) {
    if (openSelector) {
      if (auto* selector = openSelector->GetComponent<FaderPanel>()) selector->HidePanel();
    }
    openSelector = nullptr;
    HandleVoiceSelected(voice);
  });
}

void MyPhrasesPage::HandleVoiceSelected(const Voice& voice) {
  // The user's own voice skips the download start and is reported as downloaded at once. The
  // action is logged in both cases.
  if (voice.id == MyPhrasesData::MyOwnVoicesFolder) {
    MyPhrasesDownloader::OnVoicesDownloaded.Invoke(voice.id);
  } else {
    MyPhrasesDownloader::OnVoicesDownloadStart.Invoke(voice.id);
  }
  if (auto* log = ActionLogEvents::instance)
    log->SendAction(ActionType::Start_own_phrases_listening, voice.name, voice.id);
}

// Positions are worked out anew on each call, so code that adds, removes or hides a row needs no
// layout call of its own.
void MyPhrasesPage::LateUpdate() { MyPhrasesWidgets::StackRows(PhasesListParent, RowGap); }

MyPhrasesPage* MyPhrasesPage::Create(engine::GameObject* parent) {
  auto* object = parent->AddChild("MyPhrasesPage");
  object->rect = engine::RectTransform::Stretch();
  auto* page = object->AddComponent<MyPhrasesPage>();
  auto* menu = object->AddComponent<MyPhrasesMenu>();
  page->PhraseTemplate = MyPhrasesPhrase::Template();
  page->PhrasesCategoryTemplate = MyPhrasesCategory::Template();

  constexpr float MenuHeight = theme::ButtonHeight;
  auto* description = PanelFrame::AddText(
      object, "Description",
      PanelFrame::Tr("my_own_phrases_description", "Phrases of your own, in your voice or in ours."),
      {{0, 1}, {1, 1}, {0.5f, 1}, {4, -56}, {-4, -8}}, theme::CaptionSize + 1, theme::TextSecondary);
  description->alignment = engine::TextAlignment::Left;
  description->raycastTarget = false;

  // The description ends 56 below the top and the list starts at 68, a gap of 12. At the bottom
  // the menu buttons end at 8 + MenuHeight and the list at MenuHeight + 20, again 12. The
  // placeholder uses the same rectangle, since it takes the list's place.
  auto* scroll =
      PanelFrame::AddVerticalScroll(object, "AvailablePhrasesPanel",
                                    {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, MenuHeight + 20}, {0, -68}}, "PhasesListParent");
  page->AvailablePhrasesPanel = scroll->gameObject();
  page->PhasesListParent = scroll->content;

  auto* empty = object->AddChild("Placeholder");
  empty->rect = engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, MenuHeight + 20}, {0, -68}};
  auto* text = PanelFrame::AddText(
      empty, "Text",
      PanelFrame::Tr("my_own_phrases_placeholder",
                     "Write phrases of your own, group them into categories and listen to them in your own voice."),
      {{0, 0.5f}, {1, 0.9f}, {0.5f, 0.5f}, {24, 0}, {-24, 0}}, theme::BodySize, theme::TextSecondary);
  text->raycastTarget = false;
  menu->AddCategoryButtons.push_back(
      PanelFrame::AddButton(empty, "AddCategoryButton", PanelFrame::Tr("add_category", "Add a category"),
                            {{0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {24, -56}, {-24, 0}}, false));
  menu->AddPhraseButtons.push_back(PanelFrame::AddButton(empty, "AddPhraseButton",
                                                         PanelFrame::Tr("add_phrase", "Add a phrase"),
                                                         {{0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {24, -124}, {-24, -68}}));
  page->FindOutMoreButton =
      PanelFrame::AddButton(empty, "FindOutMoreButton", PanelFrame::Tr("find_out_more", "Find out more"),
                            {{0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {24, -192}, {-24, -136}}, false);
  page->placeholder = {empty};

  // The right inset leaves room for two square buttons with gaps of 10. If MenuHeight were 50,
  // Listen would end 120 from the right edge, the add button would span 110 to 60 and the tutorial
  // button 50 to 0. A change to one of the three rectangles needs the others changed too.
  const engine::RectTransform bottom{{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-2 * (MenuHeight + 10), 8 + MenuHeight}};
  menu->StartListeningButton =
      PanelFrame::AddButton(object, "StartListeningButton", PanelFrame::Tr("listen", "Listen"), bottom);
  menu->AddPanelButton = MyPhrasesWidgets::AddRoundButton(
      object, "AddPanelButton", "+",
      {{1, 0}, {1, 0}, {1, 0}, {-2 * MenuHeight - 10, 8}, {-MenuHeight - 10, 8 + MenuHeight}});
  menu->TutorialButton = MyPhrasesWidgets::AddRoundButton(
      object, "TutorialButton", "?", {{1, 0}, {1, 0}, {1, 0}, {-MenuHeight, 8}, {0, 8 + MenuHeight}});
  return page;
}

}  // namespace app
