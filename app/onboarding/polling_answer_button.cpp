/*
 * Makes an answer button and passes its tap on as the answer's key. The tap first asks the
 * enclosing PollingQuestion, which accepts a single answer, and only then raises the shared event
 * with the key that SetValue stored.
 */
#include "app/onboarding/polling_answer_button.h"

#include "app/onboarding/polling_question.h"
#include "app/onboarding/welcome_polling.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace app {

void PollingAnswerButton::Awake() {
  FaderPanel::Awake();
  fader()->handleEscapeClick = false;
  if (auto* button = GetComponent<engine::Button>()) {
    button->AddListener([this] {
      // A refusal by the card swallows the tap; a button with no card above it reports each tap.
      if (auto* card = Card(); card && !card->TakeAnswer()) return;
      WelcomePolling::OnAnswerSelected.Invoke(answerValue);
    });
  }
}

// Climbs from the parent at the time of the tap, so the button may be placed under its card after
// Awake has run.
PollingQuestion* PollingAnswerButton::Card() const {
  for (auto* at = gameObject()->Parent(); at; at = at->Parent()) {
    if (auto* card = at->GetComponent<PollingQuestion>()) return card;
  }
  return nullptr;
}

void PollingAnswerButton::SetValue(const std::string& key) {
  answerValue = key;
  if (title) title->text = PanelFrame::Tr(key, key);
}

engine::ObjectTemplate PollingAnswerButton::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("PollingAnswerButton");
    // Anchored to the top edge at full width, reaching from 0 down to -58; PollingQuestion::Fill
    // moves it to its row.
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -Height}, {0, 0}};
    auto* background = root->AddComponent<engine::Image>();
    background->color = theme::SurfaceRaised;
    background->cornerRadius = Height / 2;
    // Added before PollingAnswerButton, so that it is there when Awake looks for it to attach the
    // listener.
    root->AddComponent<engine::Button>();
    auto* button = root->AddComponent<PollingAnswerButton>();
    button->title = PanelFrame::AddText(root.get(), "Title", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {18, 4}, {-18, -4}},
                                        theme::BodySize - 1, theme::TextPrimary);
    // The text lies over the button, so it must not catch the taps meant for it.
    button->title->raycastTarget = false;
    return root;
  });
}

}  // namespace app
