/*
 * Reveals a question card step by step and guards it against a second answer. SetQuestion starts
 * Fill, which fades in the title, then the subtitle, then creates the answer buttons one at a time
 * from the template. Each button comes back to TakeAnswer when tapped, so the card decides whether
 * that tap counts.
 */
#include "app/onboarding/polling_question.h"

#include "app/onboarding/polling_answer_button.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"
#include "engine/ui/canvas_group.h"

namespace app {
namespace {

constexpr float AnswerGap = 12;

// Hands the text back through the reference parameter and returns its fader, so that Template can
// fill both fields of the card in one call.
Fader* AddFadingText(engine::GameObject* parent, const std::string& name, engine::RectTransform rect, float size,
                     engine::Color color, engine::Text*& text) {
  text = PanelFrame::AddText(parent, name, "", rect, size, color);
  text->raycastTarget = false;
  text->gameObject()->AddComponent<engine::CanvasGroup>();
  auto* fader = text->gameObject()->AddComponent<Fader>();
  fader->handleEscapeClick = false;
  return fader;
}

}  // namespace

void PollingQuestion::Awake() {
  FaderPanel::Awake();
  fader()->handleEscapeClick = false;
  // Both texts start hidden at once, without a fade, so the FadeIn calls in Fill have something to
  // reveal.
  if (titleFader) titleFader->HideForce();
  if (subtitleFader) subtitleFader->HideForce();
}

// Fill receives a copy of the question, because it runs on over several waits after this reference
// may have gone.
void PollingQuestion::SetQuestion(const WelcomePollingQuestion& question) { StartRoutine(Fill(question)); }

// Accepts one answer for each card and remembers it, so two quick taps on different buttons raise
// one event. Nothing is accepted before the card has settled or once it is closing.
bool PollingQuestion::TakeAnswer() {
  if (!settled || closing || answered) return false;
  answered = true;
  return true;
}

engine::Routine PollingQuestion::Fill(WelcomePollingQuestion question) {
  if (title) title->text = PanelFrame::Tr(question.titleId, question.titleId);
  if (titleFader) titleFader->FadeIn();
  co_await engine::WaitSeconds(StepSeconds);
  if (subtitle) subtitle->text = PanelFrame::Tr(question.subtitleId, question.subtitleId);
  if (subtitleFader) subtitleFader->FadeIn();
  co_await engine::WaitSeconds(StepSeconds);
  // Without a holder or a template the card stays as title and subtitle.
  if (!answers || !PollingAnswerButtonTemplate) co_return;
  // Distance from the top of the holder to the next button. With a height of 58 and a gap of 12
  // each row starts 70 lower: the first spans 0 to -58, the second -70 to -128, the third -140 to
  // -198.
  float top = 0;
  for (const auto& key : question.answers) {
    auto* button = PollingAnswerButtonTemplate.Instantiate<PollingAnswerButton>(answers);
    if (!button) co_return;
    if (auto& rect = button->gameObject()->rect) {
      rect->offsetMax.y = -top;
      rect->offsetMin.y = -top - PollingAnswerButton::Height;
    }
    top += PollingAnswerButton::Height + AnswerGap;
    // The button already has its place but gets its text and fade only after this pause. Counted
    // from the title, the first answer therefore appears after three steps and each following one
    // a step later.
    co_await engine::WaitSeconds(StepSeconds);
    button->SetValue(key);
    button->Show();
  }
}

engine::ObjectTemplate PollingQuestion::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("PollingQuestion");
    root->rect = engine::RectTransform::Stretch();
    root->AddComponent<engine::CanvasGroup>();
    root->AddComponent<Fader>();
    auto* card = root->AddComponent<PollingQuestion>();
    card->PollingAnswerButtonTemplate = PollingAnswerButton::Template();
    // The rows are measured down from the card's top: title 0 to 96, subtitle 100 to 160, answers
    // from 184 to the bottom edge. Making one taller means moving those below it.
    card->titleFader = AddFadingText(root.get(), "Title", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -96}, {0, 0}},
                                     theme::TitleSize - 4, theme::TextPrimary, card->title);
    card->subtitleFader = AddFadingText(root.get(), "Subtitle", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -160}, {0, -100}},
                                        theme::BodySize - 2, theme::TextSecondary, card->subtitle);
    card->answers = root->AddChild("Answers");
    card->answers->rect = engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, -184}};
    return root;
  });
}

}  // namespace app
