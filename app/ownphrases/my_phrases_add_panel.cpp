/*
 * Offers three ways to add something and hands the choice on: the assistant goes to the overlay
 * host, a category or a phrase to the own-phrases page. Each click hides this panel before the
 * next one is asked for, and if the host or the page doesn't exist, the click only closes the
 * panel.
 */
#include "app/ownphrases/my_phrases_add_panel.h"

#include "app/ownphrases/my_phrases_page.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"

namespace app {

void MyPhrasesAddPanel::Awake() {
  FaderPanel::Awake();
  if (Ai) {
    Ai->AddListener([this] {
      HidePanel();
      if (auto* panels = OverlayHost::Instance) panels->ShowAiPanel();
    });
  }
  if (Category) {
    Category->AddListener([this] {
      HidePanel();
      if (auto* page = MyPhrasesPage::Instance) page->OpenCategoryPanel();
    });
  }
  if (Phrase) {
    Phrase->AddListener([this] {
      HidePanel();
      if (auto* page = MyPhrasesPage::Instance) page->OpenPhraseEditPanel(nullptr);
    });
  }
}

engine::ObjectTemplate MyPhrasesAddPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<MyPhrasesAddPanel>("MyPhrasesAddPanel", PanelFrame::Kind::Dialog,
                                                     PanelFrame::Tr("add", "Add"));
    auto* panel = root->GetComponent<MyPhrasesAddPanel>();
    auto* content = PanelFrame::Content(*root);
    const auto row = [](int i) {
      // Rows are 56 high and start 68 apart, which leaves a gap of 12: row 0 runs from 8 to 64
      // below the top, row 1 from 76 to 132.
      const float top = 8 + 68.0f * static_cast<float>(i);
      return engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - 56}, {0, -top}};
    };
    panel->Ai = PanelFrame::AddButton(content, "Ai", PanelFrame::Tr("ai_title", "Your affirmation assistant"), row(0));
    panel->Category =
        PanelFrame::AddButton(content, "Category", PanelFrame::Tr("add_category", "Add a category"), row(1), false);
    panel->Phrase =
        PanelFrame::AddButton(content, "Phrase", PanelFrame::Tr("add_phrase", "Add a phrase"), row(2), false);
    return root;
  });
}

}  // namespace app
