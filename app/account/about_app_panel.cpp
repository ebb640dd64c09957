#include "app/account/about_app_panel.h"

#include <string>

#include "app/account/terms_controller.h"
#include "app/app_settings.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {

engine::ObjectTemplate AboutAppPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<AboutAppPanel>("AboutAppPanel", PanelFrame::Kind::Sheet,
                                                 PanelFrame::Tr("about_app", "About the app"));
    auto* content = PanelFrame::Content(*root);
    auto* name =
        PanelFrame::AddText(content, "AppName", "Orvessa", engine::RectTransform::Centered({330, 40}, {0, 200}),
                            theme::TitleSize, theme::TextPrimary);
    auto* version = PanelFrame::AddText(content, "AppVersion", std::string("App version: ") + settings::AppVersion,
                                        engine::RectTransform::Centered({330, 24}, {0, 160}), theme::CaptionSize,
                                        theme::TextSecondary);
    auto* text = PanelFrame::AddText(
        content, "Text",
        PanelFrame::Tr("about_app_text",
                       "Orvessa helps you build a kinder inner voice: affirmations spoken in a calm voice over music, "
                       "phrases of your own, reminders through the day and talks with a psychologist."),
        engine::RectTransform::Centered({340, 160}, {0, 50}), theme::BodySize, theme::TextSecondary);
    for (auto* label : {name, version, text}) label->raycastTarget = false;
    auto* terms = content->AddComponent<TermsController>();
    terms->TermsButton =
        PanelFrame::AddButton(content, "TermsButton", PanelFrame::Tr("terms_of_service", "Terms of use"),
                              engine::RectTransform::Centered({300, theme::ButtonHeight - 8}, {0, -80}), false);
    terms->PrivacyButton =
        PanelFrame::AddButton(content, "PrivacyButton", PanelFrame::Tr("privacy_policy", "Privacy policy"),
                              engine::RectTransform::Centered({300, theme::ButtonHeight - 8}, {0, -140}), false);
    return root;
  });
}

}  // namespace app
