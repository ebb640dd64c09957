#include "app/ownphrases/my_phrases_edit_panel.h"

#include "app/audio/sounds_controller.h"
#include "app/net/action_log_events.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_panels.h"
#include "app/ownphrases/my_phrases_widgets.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/files/files.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/util/guid.h"

namespace app {

void MyPhrasesEditPanel::Awake() {
  FaderPanel::Awake();
  if (SaveButton) SaveButton->AddListener([this] { HandleSave(); });
  if (BackButton) {
    BackButton->AddListener([this] {
      if (!OnPhraseEditCancel.Empty()) OnPhraseEditCancel.Invoke();
      if (phraseInput) phraseInput->SetText("");
      HidePanel();
    });
  }
  if (TutorialButton) {
    TutorialButton->AddListener([] {
      if (auto* panels = OverlayHost::Instance) panels->ShowPhrasesTutorialPanel();
    });
  }
  if (NoEditBlockButton) {
    NoEditBlockButton->AddListener([] {
      auto* panels = MyPhrasesPanels::Instance;
      if (auto* notice = panels ? panels->CreateMyPhrasesNoEditPanel() : nullptr) notice->Show();
    });
  }
  if (PlayButton) {
    PlayButton->AddListener([this] {
      auto* sounds = SoundsController::Instance;
      if (!phrase || !sounds) return;
      sounds->StartRoutine(sounds->PlayPhraseOneShot(MyPhrasesData::GetMyVoicePath(*phrase), nullptr));
    });
  }
  SetTextLocked(false);
  UpdatePlayButton();
}

void MyPhrasesEditPanel::InitiateCategoriesList() {
  categoryIds_.clear();
  std::vector<std::string> names{PanelFrame::Tr("no_category", "No category")};
  for (const auto& category : MyPhrasesData::GetPhrasesCategories(false)) {
    categoryIds_.push_back(category.id);
    names.push_back(category.name);
  }
  if (!CategorySelector) return;
  CategorySelector->ClearOptions();
  CategorySelector->AddOptions(names);
  CategorySelector->SetValueWithoutNotify(0);
}

void MyPhrasesEditPanel::SetCategory(const std::string& categoryId) {
  if (!CategorySelector) return;
  const auto found = std::find(categoryIds_.begin(), categoryIds_.end(), categoryId);
  CategorySelector->SetValueWithoutNotify(
      found == categoryIds_.end() ? 0 : static_cast<int>(found - categoryIds_.begin()) + 1);
}

void MyPhrasesEditPanel::SetPhrase(const MyPhraseItem& item) {
  InitiateCategoriesList();
  phrase = item;
  if (phraseInput) phraseInput->SetText(item.phrase);
  SetCategory(item.categoryId);
  SetTextLocked(MyPhrasesData::HasServerVoicing(item));
  const auto& categories = MyPhrasesData::GetPhrasesContainer().categories;
  const bool polling = std::any_of(categories.begin(), categories.end(), [&](const MyPhraseCategoryItem& c) {
    return c.id == item.categoryId && c.pollingCategory;
  });
  if (CategorySelector && polling) CategorySelector->gameObject()->SetActive(false);
  UpdatePlayButton();
}

void MyPhrasesEditPanel::HandleSave() {
  MyPhraseItem item;
  item.id = engine::NewGuid();
  const int selected = CategorySelector ? CategorySelector->value() : 0;
  if (selected > 0 && selected <= static_cast<int>(categoryIds_.size())) item.categoryId = categoryIds_[selected - 1];
  item.active = true;
  if (phrase) {
    item.id = phrase->id;
  } else if (auto* log = ActionLogEvents::instance) {
    log->SendAction(ActionType::Add_own_phrase);
  }
  item.phrase = MyPhrasesData::TrimTyped(phraseInput ? phraseInput->text() : std::string());
  if (item.phrase.empty()) return;
  if (!OnPhraseSubmit.Empty()) OnPhraseSubmit.Invoke(item);
  if (phraseInput) phraseInput->SetText("");
  HidePanel();
}

bool MyPhrasesEditPanel::IsTextLocked() const { return phraseInput && phraseInput->readOnly; }

void MyPhrasesEditPanel::SetTextLocked(bool locked) {
  if (NoEditBlockButton) NoEditBlockButton->gameObject()->SetActive(locked);
  if (!phraseInput) return;
  phraseInput->readOnly = locked;
  if (auto* group = phraseInput->gameObject()->GetComponent<engine::CanvasGroup>()) group->alpha = locked ? 0.5f : 1;
}

void MyPhrasesEditPanel::UpdatePlayButton() {
  if (!PlayButton) return;
  const bool recorded = phrase && engine::FileExists(MyPhrasesData::GetMyVoicePath(*phrase));
  PlayButton->interactable = recorded;
  if (auto* group = PlayButton->gameObject()->GetComponent<engine::CanvasGroup>()) group->alpha = recorded ? 1 : 0.3f;
}

void MyPhrasesEditPanel::OnPanelClose() {
  phrase.reset();
  SetTextLocked(false);
}

engine::ObjectTemplate MyPhrasesEditPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<MyPhrasesEditPanel>("MyPhrasesEditPanel", PanelFrame::Kind::Sheet,
                                                      PanelFrame::Tr("my_phrase", "My phrase"));
    auto* panel = root->GetComponent<MyPhrasesEditPanel>();
    auto* content = PanelFrame::Content(*root);
    const auto row = [](float top, float height) {
      return engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - height}, {0, -top}};
    };
    panel->phraseInput = MyPhrasesWidgets::AddInput(
        content, "phraseInput", PanelFrame::Tr("enter_phrase", "Write your phrase"), row(8, 150), true);
    panel->phraseInput->gameObject()->AddComponent<engine::CanvasGroup>();
    auto* cover = PanelFrame::AddImage(content, "NoEditBlockButton", row(8, 150), engine::Color{0, 0, 0, 0});
    panel->NoEditBlockButton = cover->gameObject()->AddComponent<engine::Button>();

    auto* selector =
        PanelFrame::AddImage(content, "CategorySelector", row(174, 52), theme::Surface, theme::CornerRadius);
    panel->CategorySelector = selector->gameObject()->AddComponent<engine::Dropdown>();
    auto* caption =
        PanelFrame::AddText(selector->gameObject(), "Label", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {14, 0}, {-14, 0}},
                            theme::BodySize, theme::TextPrimary);
    caption->alignment = engine::TextAlignment::Left;
    caption->raycastTarget = false;
    panel->CategorySelector->captionText = caption;

    auto* recording = content->AddChild("RecordingBlock");
    recording->rect = row(242, 72);
    panel->RecordingBlock = recording;
    panel->PlayButton = MyPhrasesWidgets::AddRoundButton(
        recording, "PlayButton", "\u25b6", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-24, -24}, {24, 24}});
    panel->PlayButton->gameObject()->AddComponent<engine::CanvasGroup>();

    panel->SaveButton = PanelFrame::AddButton(content, "SaveButton", PanelFrame::Tr("save", "Save"),
                                              {{0, 0}, {1, 0}, {0.5f, 0}, {0, 76}, {0, 76 + theme::ButtonHeight}});
    panel->BackButton =
        PanelFrame::AddButton(content, "BackButton", PanelFrame::Tr("back", "Back"),
                              {{0, 0}, {0.5f, 0}, {0.5f, 0}, {0, 8}, {-6, 8 + theme::ButtonHeight}}, false);
    panel->TutorialButton =
        PanelFrame::AddButton(content, "TutorialButton", PanelFrame::Tr("how_it_works", "How it works"),
                              {{0.5f, 0}, {1, 0}, {0.5f, 0}, {6, 8}, {0, 8 + theme::ButtonHeight}}, false);
    return root;
  });
}

}  // namespace app
