#include "app/ownphrases/my_phrases_category_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

void MyPhrasesCategoryPanel::SetCategory(const MyPhraseCategoryItem& categoryItem) {
  category = categoryItem;
  if (auto* title = PanelFrame::Title(*gameObject())) title->text = categoryItem.name;
}

engine::ObjectTemplate MyPhrasesCategoryPanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<MyPhrasesCategoryPanel>("MyPhrasesCategoryPanel", PanelFrame::Kind::Sheet,
                                                     PanelFrame::Tr("my_own_phrases", "My phrases"));
  });
}

}  // namespace app
