#pragma once

#include "app/onboarding/welcome_polling_question.h"
#include "app/ui/fader.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"

namespace app {

// One question card: its title, the line under it and its answers appear one after another, 100 ms
// apart. Faded out, the card destroys itself; a card destroyed while filling stops there. A card takes
// one answer, and only once it has faded in whole and until it starts to fade out, so taps that come
// faster than the cards change are not counted for the next question.
class PollingQuestion : public FaderPanel {
 public:
  static constexpr double StepSeconds = 0.1;

  engine::Text* title = nullptr;
  engine::Text* subtitle = nullptr;
  Fader* titleFader = nullptr;
  Fader* subtitleFader = nullptr;
  engine::GameObject* answers = nullptr;
  engine::ObjectTemplate PollingAnswerButtonTemplate;

  void SetQuestion(const WelcomePollingQuestion& question);
  // True once, for the first answer tapped while the card is shown and settled.
  bool TakeAnswer();

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void OnPanelShown() override { settled = true; }
  void OnPanelClose() override { closing = true; }

 private:
  engine::Routine Fill(WelcomePollingQuestion question);

  bool settled = false;
  bool closing = false;
  bool answered = false;
};

}  // namespace app
