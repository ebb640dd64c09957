#include "app/account/share_message_panel.h"

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {

void ShareMessagePanel::ShowPanel(const IntentData& data) {
  intentData = data;
  if (auto* content = PanelFrame::Content(*gameObject())) {
    if (auto* text = content->FindChild("Text")) text->GetComponent<engine::Text>()->text = data.data;
  }
  Show();
}

engine::ObjectTemplate ShareMessagePanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<ShareMessagePanel>("ShareMessagePanel", PanelFrame::Kind::Dialog,
                                                     PanelFrame::Tr("share_phrase", "Share phrase"));
    PanelFrame::AddText(PanelFrame::Content(*root), "Text", "", engine::RectTransform::Stretch(), theme::BodySize,
                        theme::TextSecondary);
    return root;
  });
}

}  // namespace app
