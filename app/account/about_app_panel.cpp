/*
 * Builds the about sheet from code as a template: one column with the name, the version, a text
 * block and two link buttons. The text is measured first, its visible height is capped so that the
 * links still fit, and the links are then placed under whatever height came out. The rows that
 * only show text do not take taps. TermsController sits on the content object and is handed the
 * two buttons.
 */
#include "app/account/about_app_panel.h"

#include <algorithm>
#include <string>

#include "app/account/terms_controller.h"
#include "app/app_settings.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/render/text_measure.h"
#include "engine/ui/scroll_rect.h"

namespace app {
namespace {

// The sheet's column, in canvas units from the top of its content.
constexpr float NameTop = 40;
constexpr float Gap = 24;
constexpr float LinkHeight = 48;
// The sheet's content on the phone's screen: the screen less the title band and the margin.
constexpr float ContentHeight = 959 - 72 - 24;

}  // namespace

engine::ObjectTemplate AboutAppPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<AboutAppPanel>("AboutAppPanel", PanelFrame::Kind::Sheet,
                                                 PanelFrame::Tr("about_app", "About the app"));
    auto* content = PanelFrame::Content(*root);
    // One column from the top: name, version, the text as long as its language makes it (scrolled
    // when it is longer than the sheet), then the two links.
    const auto row = [](float top, float height) {
      // Offsets count down from the top edge, so they are negative: row(40, 40) spans -80 to -40.
      return engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - height}, {0, -top}};
    };
    auto* name =
        PanelFrame::AddText(content, "AppName", "Orvessa", row(NameTop, 40), theme::TitleSize, theme::TextPrimary);
    auto* version = PanelFrame::AddText(content, "AppVersion", std::string("App version: ") + settings::AppVersion,
                                        row(NameTop + 44, 24), theme::CaptionSize, theme::TextSecondary);
    for (auto* label : {name, version}) label->raycastTarget = false;

    const std::string about =
        PanelFrame::Tr("about_app_text",
                       "Orvessa helps you build a kinder inner voice: affirmations spoken in a calm voice over music, "
                       "phrases of your own, reminders through the day and talks with a psychologist.");
    // The version row ends at 40 + 44 + 24 = 108, so a text top of 132 leaves one Gap under it.
    const float textTop = NameTop + 92;
    const float width = theme::ScreenWidth - 2 * theme::Margin;
    const float measured = engine::MeasureText(about, theme::BodySize, width).y + 4;
    // Counts a whole Gap between the links, though they stand 12 apart, so 12 units stay free
    // below the second one.
    const float linksHeight = 2 * LinkHeight + Gap;
    // The cap is 863 - 132 - 24 - 120 = 587. A shorter text keeps its measured height and the
    // links move up to it.
    const float textHeight = std::min(measured, ContentHeight - textTop - Gap - linksHeight);
    auto* scroll = PanelFrame::AddVerticalScroll(content, "TextScroll", row(textTop, textHeight), "TextContent");
    // The scrolled content keeps the full measured height while the viewport may be shorter; that
    // difference is what can be scrolled.
    scroll->content->rect->SetSize({0, measured});
    auto* text = PanelFrame::AddText(scroll->content, "Text", about, engine::RectTransform::Stretch(), theme::BodySize,
                                     theme::TextSecondary);
    text->raycastTarget = false;

    const float linksTop = textTop + textHeight + Gap;
    const auto link = [&](float top) {
      // Anchored to the top centre, 300 units wide whatever the width of the sheet.
      engine::RectTransform rect{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-150, -top - LinkHeight}, {150, -top}};
      return rect;
    };
    auto* terms = content->AddComponent<TermsController>();
    terms->TermsButton = PanelFrame::AddButton(
        content, "TermsButton", PanelFrame::Tr("terms_of_service", "Terms of use"), link(linksTop), false);
    terms->PrivacyButton =
        PanelFrame::AddButton(content, "PrivacyButton", PanelFrame::Tr("privacy_policy", "Privacy policy"),
                              link(linksTop + LinkHeight + 12), false);
    return root;
  });
}

}  // namespace app
