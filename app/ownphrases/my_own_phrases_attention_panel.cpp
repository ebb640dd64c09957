/*
 * Builds a dialog with an empty text line and fills in the message whenever OpenPanel is called,
 * just before showing the dialog.
 */
#include "app/ownphrases/my_own_phrases_attention_panel.h"

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {

void MyOwnPhrasesAttentionPanel::OpenPanel() {
  if (auto* content = PanelFrame::Content(*gameObject())) {
    // The child is found by the name that Template gives it, so the "Text" here and the one there
    // must stay the same; otherwise the panel opens without its message.
    if (auto* text = content->FindChild("Text")) {
      text->GetComponent<engine::Text>()->text = PanelFrame::Tr(
          "no_own_voices_message",
          "You have not used any self- voiced phrases yet. Please go to your phrases list, click on a phrase you "
          "would like to use, then record yourself. After doing that, you can come here to listen to your phrases.");
    }
  }
  Show();
}

engine::ObjectTemplate MyOwnPhrasesAttentionPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<MyOwnPhrasesAttentionPanel>("MyOwnPhrasesAttentionPanel", PanelFrame::Kind::Dialog,
                                                              PanelFrame::Tr("attention", "Attention"));
    PanelFrame::AddText(PanelFrame::Content(*root), "Text", "", engine::RectTransform::Stretch(), theme::BodySize,
                        theme::TextSecondary);
    return root;
  });
}

}  // namespace app
