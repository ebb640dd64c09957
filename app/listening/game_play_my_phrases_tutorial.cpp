/*
 * Supplies a dialog of three short tips on listening to own phrases, and uses a stored preference
 * to decide whether a built panel is shown or destroyed.
 */
#include "app/listening/game_play_my_phrases_tutorial.h"

#include "app/prefs/prefs_service.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {

void GamePlayMyPhrasesTutorial::ShowTutorialPage() {
  if (!PrefsService::MyPhrasesTutorialShowState.IsAvailable()) {
    Show();
  } else {
    engine::GameObject::Destroy(gameObject());
  }
  // Has to follow the check above: stored any earlier, the mark would send even the first call to
  // the destroy branch.
  PrefsService::MyPhrasesTutorialShowState.Set(1);
}

engine::ObjectTemplate GamePlayMyPhrasesTutorial::Template() {
  // The texts are looked up inside the builder, so they are fetched when a panel is built, not
  // when the template is made.
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<GamePlayMyPhrasesTutorial>("GamePlayMyPhrasesTutorial", PanelFrame::Kind::Dialog,
                                                             PanelFrame::Tr("my_own_phrases", "My phrases"));
    auto* panel = root->GetComponent<GamePlayMyPhrasesTutorial>();
    root->FindChild("Card")->rect->SetSize({400, 380});
    auto* content = PanelFrame::Content(*root);
    const std::string text =
        PanelFrame::Tr("my_phrases_description", "Your own affirmations, in your own words.") + "\n\n" +
        PanelFrame::Tr("tutorial_text_p2", "Tap any point to hear its phrase right away.") + "\n\n" +
        PanelFrame::Tr("tutorial_text_p5",
                       "Turn on autoplay, and the phrases keep playing even when your screen is locked.");
    // The bottom inset keeps the text clear of the button, which fills the content from 0 to
    // ButtonHeight, leaving a gap of 16.
    PanelFrame::AddText(content, "Text", text, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {8, theme::ButtonHeight + 16}, {-8, -4}},
                        theme::BodySize, theme::TextPrimary);
    // Both anchors sit at the middle of the bottom edge, so offsets -80 and 80 give a centred
    // button 160 wide.
    PanelFrame::AddButton(content, "CloseButton", PanelFrame::Tr("close_tutorial", "Got it"),
                          {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-80, 0}, {80, theme::ButtonHeight}})
        ->AddListener([panel] { panel->HidePanel(); });
    return root;
  });
}

}  // namespace app
