#include "app/listening/category_info_panel.h"

#include "app/ui/panel_frame.h"

namespace app {

void CategoryInfoPanel::InitPanel(const Category& category) {
  currentCategory = category;
  if (auto* title = PanelFrame::Title(*gameObject())) title->text = category.name;
}

engine::ObjectTemplate CategoryInfoPanel::Template() {
  return engine::ObjectTemplate([] {
    return PanelFrame::Build<CategoryInfoPanel>("CategoryInfoPanel", PanelFrame::Kind::Sheet,
                                                PanelFrame::Tr("categories", "Categories"));
  });
}

}  // namespace app
