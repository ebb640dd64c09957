/*
 * Shows one suggestion as a card and adds its phrase to the own phrases. Template builds the card,
 * Init fills it, and OnEnable points both the round add button and the card's own button at
 * HandleAddClick. That handler first gives the card its added look and then stores the phrase; the
 * card button's empty listener list marks it as done.
 */
#include "app/ownphrases/suggested_phrase.h"

#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_widgets.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"

namespace app {

void SuggestedPhrase::OnEnable() {
  // A card enabled again must not bind again: one tap would run the handler twice, and a card
  // already added would get back the listener it had dropped.
  if (bound) return;
  bound = true;
  SelfAddButton = GetComponent<engine::Button>();
  if (AddButton) AddButton->AddListener([this] { HandleAddClick(); });
  if (SelfAddButton) SelfAddButton->AddListener([this] { HandleAddClick(); });
}

// The label is the phrase's only store here: AddToMyPhrases later reads the text back from it.
void SuggestedPhrase::Init(const std::string& text, const std::string& query) {
  if (phrase) phrase->text = text;
  userQuery = query;
}

void SuggestedPhrase::HandleAddClick() {
  // The card's own button is the one a second tap reaches; the add button is gone by then.
  if (SelfAddButton && SelfAddButton->ListenerCount() == 0) return;
  ChangeSelectedColor();
  ExtendTextSize();
  if (AddedIntoMyText) AddedIntoMyText->SetActive(true);
  // An empty listener list is what the check at the top looks for on the next call.
  if (SelfAddButton) SelfAddButton->RemoveAllListeners();
  AddToMyPhrases();
}

void SuggestedPhrase::AddToMyPhrases() {
  MyPhrasesData::AddUserPhraseToCategory(userQuery, phrase ? phrase->text : std::string(), 0, false);
}

void SuggestedPhrase::ChangeSelectedColor() {
  if (auto* background = GetComponent<engine::Image>()) background->color = engine::Color{0, 0.14f, 0.17f, 0.2f};
}

void SuggestedPhrase::ExtendTextSize() {
  if (AddButton) AddButton->gameObject()->SetActive(false);
  // The right edge moves from 64 units inside the card, as Template sets it, to 10, over the room
  // the hidden add button leaves.
  if (phrase && phrase->gameObject()->rect) phrase->gameObject()->rect->offsetMax.x = -TextRightMargin;
}

engine::ObjectTemplate SuggestedPhrase::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("SuggestedPhrase");
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -Height}, {0, 0}};
    auto* background = root->AddComponent<engine::Image>();
    background->color = theme::SurfaceRaised;
    background->cornerRadius = theme::CornerRadius;
    root->AddComponent<engine::Button>();
    auto* card = root->AddComponent<SuggestedPhrase>();
    card->phrase = PanelFrame::AddText(root.get(), "Phrase", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {16, 18}, {-64, -6}},
                                       theme::BodySize - 2, theme::TextPrimary);
    card->phrase->alignment = engine::TextAlignment::Left;
    card->phrase->raycastTarget = false;
    card->AddButton = MyPhrasesWidgets::AddRoundButton(root.get(), "AddButton", "+",
                                                       {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-52, -18}, {-16, 18}});
    auto* added = PanelFrame::AddText(
        root.get(), "AddedIntoMyText", PanelFrame::Tr("ai_added_into_my_phrases", "Added to my phrases"),
        {{0, 0}, {1, 0}, {0.5f, 0}, {16, 2}, {-16, 20}}, theme::CaptionSize, theme::Accent);
    added->alignment = engine::TextAlignment::Left;
    added->raycastTarget = false;
    added->gameObject()->SetActive(false);
    card->AddedIntoMyText = added->gameObject();
    return root;
  });
}

}  // namespace app
