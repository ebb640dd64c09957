/*
 * Builds the dialog that tells the user how to write an affirmation: a card with the rules, an
 * example and one button that hides it. The panel keeps no data, and its text is looked up by key
 * with an English fallback.
 */
#include "app/listening/phrases_tutorial.h"

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {

engine::ObjectTemplate PhrasesTutorial::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<PhrasesTutorial>(
        "PhrasesTutorial", PanelFrame::Kind::Dialog,
        PanelFrame::Tr("how_to_write_affirmations_header", "How to write affirmations"));
    auto* panel = root->GetComponent<PhrasesTutorial>();
    root->FindChild("Card")->rect->SetSize({400, 440});
    auto* content = PanelFrame::Content(*root);
    const std::string text =
        PanelFrame::Tr("how_to_write_affirmations_text",
                       "Use the first person and the present tense. Say what you want, not what you want to avoid. "
                       "Keep it short and believable.") +
        "\n\n" +
        PanelFrame::Tr("phrase_creation_notes", "For example: \"I am calm and focused\", not \"I am not nervous\".");
    // The text stretches with the card, and its lower edge stays 16 units above the button, which
    // fills the strip from 0 to theme::ButtonHeight.
    PanelFrame::AddText(content, "Text", text, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {8, theme::ButtonHeight + 16}, {-8, -4}},
                        theme::BodySize - 1, theme::TextPrimary);
    PanelFrame::AddButton(content, "CloseButton", PanelFrame::Tr("close_tutorial", "Got it"),
                          {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-80, 0}, {80, theme::ButtonHeight}})
        ->AddListener([panel] { panel->HidePanel(); });
    return root;
  });
}

}  // namespace app
