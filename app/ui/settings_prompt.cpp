/*
 * Builds a dialog with two answers and passes their taps on to callbacks. Template creates the
 * text and the buttons and stores the buttons in the component, which Start needs to attach its
 * listeners.
 */
#include "app/ui/settings_prompt.h"

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {

void SettingsPrompt::Start() {
  if (NextButton) {
    // The callback is looked up at each tap, so an action set or replaced after Start still takes
    // effect, and an empty one is skipped.
    NextButton->AddListener([this] {
      if (OnNextButtonPressed) OnNextButtonPressed();
    });
  }
  if (SkipButton) {
    SkipButton->AddListener([this] {
      if (OnSkipButtonPressed) OnSkipButtonPressed();
    });
  }
}

engine::ObjectTemplate SettingsPrompt::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Frame("SettingsPrompt", PanelFrame::Kind::Dialog, "");
    auto* prompt = root->AddComponent<SettingsPrompt>();
    // The two answers are the way out; the back key still closes it.
    PanelFrame::CloseButton(*root)->gameObject()->SetActive(false);
    auto* content = PanelFrame::Content(*root);
    // The text stops 64 units above the bottom: 56 for the buttons and 8 of space.
    PanelFrame::AddText(content, "Text", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 64}, {0, 0}}, theme::BodySize,
                        theme::TextSecondary);
    prompt->SkipButton =
        PanelFrame::AddButton(content, "SkipButton", PanelFrame::Tr("skip", "Skip"),
                              {{0, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {-8, theme::ButtonHeight}}, false);
    prompt->NextButton = PanelFrame::AddButton(content, "NextButton", PanelFrame::Tr("next", "Next"),
                                               {{0.5f, 0}, {1, 0}, {0.5f, 0}, {8, 0}, {0, theme::ButtonHeight}});
    return root;
  });
}

}  // namespace app
