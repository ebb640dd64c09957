/*
 * Shows one phrase as a row and turns its controls into events and data calls. Template builds the
 * row and fills the control fields, SetPhrase gives it a copy of the phrase, and Redraw shows that
 * copy. Changes made elsewhere arrive through OnPhraseChanged, where the row either takes the new
 * values or removes itself.
 */
#include "app/ownphrases/my_phrases_phrase.h"

#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_widgets.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace app {

// Connects only the controls already set, so the fields must be filled before this runs.
void MyPhrasesPhrase::Awake() {
  if (ActiveSwitcher) {
    Subscribe(ActiveSwitcher->onValueChanged, [this](bool) {
      // The item's own flag is flipped and the switch's value ignored; Redraw then sets the switch
      // from the item.
      currentPhraseItem.active = !currentPhraseItem.active;
      OnPhraseActiveChange.Invoke(currentPhraseItem);
      Redraw();
    });
  }
  if (RemoveButton) {
    RemoveButton->AddListener([this] {
      engine::GameObject::Destroy(gameObject());
      MyPhrasesData::RemovePhrase(currentPhraseItem);
    });
  }
  if (EditButton) {
    EditButton->AddListener([this] { OnPhraseEdit.Invoke(currentPhraseItem); });
  }
  Subscribe(MyPhrasesData::OnPhraseChanged, [this](const MyPhraseItem& changed) { HandlePhraseChanged(changed); });
}

void MyPhrasesPhrase::SetPhrase(const MyPhraseItem& item, bool isInCategory) {
  currentPhraseItem = item;
  isInstantiatedInCategory = isInCategory;
  Redraw();
}

void MyPhrasesPhrase::HandlePhraseChanged(const MyPhraseItem& changed) {
  // A destroyed row can still receive the event, so it is checked along with the id.
  if (changed.id != currentPhraseItem.id || gameObject()->IsDestroyed()) return;
  engine::Log::Info("HandlePhraseChanged " + currentPhraseItem.categoryId + ", " + changed.categoryId);
  // A category row leaves on a move to another category or to none; a page row leaves once the
  // phrase gains a category. An edit of the text alone keeps both.
  const bool leaves =
      isInstantiatedInCategory ? changed.categoryId != currentPhraseItem.categoryId : !changed.categoryId.empty();
  if (leaves) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  currentPhraseItem = changed;
  Redraw();
}

void MyPhrasesPhrase::Redraw() {
  if (Phrase) Phrase->text = currentPhraseItem.phrase;
  // Set without notifying, since a notification would run the handler in Awake and flip the flag
  // again.
  if (ActiveSwitcher) ActiveSwitcher->SetIsOnWithoutNotify(currentPhraseItem.active);
  if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = currentPhraseItem.active ? 1.0f : 0.5f;
}

engine::ObjectTemplate MyPhrasesPhrase::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("MyPhrasesPhrase");
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -Height}, {0, 0}};
    auto* background = root->AddComponent<engine::Image>();
    background->color = theme::Surface;
    background->cornerRadius = theme::CornerRadius;
    root->AddComponent<engine::CanvasGroup>();
    auto* row = root->AddComponent<MyPhrasesPhrase>();
    // The text stops 170 from the right edge, just before the switch at 164 to 112; edit takes 100
    // to 64 and remove 52 to 16.
    row->Phrase = PanelFrame::AddText(root.get(), "Phrase", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {18, 6}, {-170, -6}},
                                      theme::BodySize - 2, theme::TextPrimary);
    row->Phrase->alignment = engine::TextAlignment::Left;
    row->Phrase->raycastTarget = false;
    row->ActiveSwitcher =
        MyPhrasesWidgets::AddSwitch(root.get(), {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-164, -14}, {-112, 14}});
    row->EditButton = MyPhrasesWidgets::AddRoundButton(root.get(), "EditButton", "\u270e",
                                                       {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-100, -18}, {-64, 18}});
    row->RemoveButton = MyPhrasesWidgets::AddRoundButton(root.get(), "RemoveButton", "\u00d7",
                                                         {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-52, -18}, {-16, 18}});
    return root;
  });
}

}  // namespace app
