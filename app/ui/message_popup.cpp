/*
 * Assembles a dialog from the shared panel frame, then lets SetData fill in its wording and, for
 * danger, its colours. The OK button leads through HidePanel to the fade-out, which ends by
 * destroying the popup.
 */
#include "app/ui/message_popup.h"

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {

void MessagePopup::SetData(const std::string& headerText, const std::string& messageText, bool isDanger) {
  PanelFrame::SetTitle(header, headerText);
  if (text) text->text = messageText;
  // Nothing here puts the normal colours back after a danger message, which fits a panel used
  // once.
  if (!isDanger) return;
  if (okButton) {
    if (auto* image = okButton->GetComponent<engine::Image>()) image->color = engine::Color::Rgb(178, 0, 7);
    // Dark text on the red would not read.
    if (auto* label = okButton->gameObject()->FindChild("Text"))
      label->GetComponent<engine::Text>()->color = theme::TextPrimary;
  }
  if (icon) icon->color = engine::Color::Rgb(253, 151, 151);
}

void MessagePopup::Start() {
  if (okButton) okButton->AddListener([this] { HidePanel(); });
}

engine::ObjectTemplate MessagePopup::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<MessagePopup>("MessagePopup", PanelFrame::Kind::Dialog, "");
    auto* popup = root->GetComponent<MessagePopup>();
    // The OK button closes it; the header gets the card's whole width, below the icon.
    PanelFrame::CloseButton(*root)->gameObject()->SetActive(false);
    auto* card = root->FindChild("Card");
    card->rect->SetSize({400, 340});
    // Reuses the frame's own title, moved below to span 72 to 128 under the card's top, clear of
    // the icon that ends at 64.
    popup->header = PanelFrame::Title(*root);
    popup->header->fontSize = theme::BodySize + 4;
    popup->header->gameObject()->rect =
        engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {theme::Margin, -128}, {-theme::Margin, -72}};
    popup->icon =
        PanelFrame::AddImage(card, "Icon", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-20, -64}, {20, -24}}, theme::Accent, 20);
    auto* content = PanelFrame::Content(*root);
    // The content starts where the header ends, at 128.
    content->rect->offsetMax.y = -128;
    // The bottom inset of 72 keeps the message above the OK button.
    popup->text = PanelFrame::AddText(content, "Text", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 72}, {0, 0}},
                                      theme::BodySize, theme::TextSecondary);
    popup->okButton = PanelFrame::AddButton(content, "OkButton", "OK",
                                            {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-90, 0}, {90, theme::ButtonHeight}});
    return root;
  });
}

}  // namespace app
