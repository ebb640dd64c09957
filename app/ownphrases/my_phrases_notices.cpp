/*
 * Describes two dialogs that differ only in name, title and text. Both public methods pass their
 * strings to Notice, which returns a template; the panel itself is built when that template's
 * function runs, so Tr is called then and not when the template is made.
 */
#include "app/ownphrases/my_phrases_notices.h"

#include "app/ui/fader_panel.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {
namespace {

engine::ObjectTemplate Notice(const char* name, const char* titleKey, const char* title, const char* textKey,
                              const char* text) {
  // The capture copies the pointers, not the characters, so the strings must outlive the template.
  // The literals passed below do.
  return engine::ObjectTemplate([=] {
    auto root = PanelFrame::Build<FaderPanel>(name, PanelFrame::Kind::Dialog, PanelFrame::Tr(titleKey, title));
    auto* body = PanelFrame::AddText(PanelFrame::Content(*root), "Text", PanelFrame::Tr(textKey, text),
                                     engine::RectTransform::Stretch(), theme::BodySize, theme::TextSecondary);
    // Keeps the text from catching clicks on the dialog.
    body->raycastTarget = false;
    return root;
  });
}

}  // namespace

engine::ObjectTemplate MyPhrasesNotices::NoEditPanel() {
  return Notice("MyPhrasesNoEditPanel", "attention", "Attention", "my_phrases_no_edit",
                "This phrase has already been voiced, so its text stays as it is. You can still move it to another "
                "category, or remove it and write a new one.");
}

engine::ObjectTemplate MyPhrasesNotices::Tutorial() {
  return Notice("MyPhrasesTutorial", "my_own_phrases", "My phrases", "my_phrases_tutorial_1",
                "Add a phrase with the + button, switch on the phrases you want to hear, then press Listen and choose "
                "a voice: yours, or one of ours.");
}

}  // namespace app
