/*
 * Builds the profile page as a scrolled column of buttons and wires each one to an overlay panel,
 * a support channel, a legal page or the language change. ProfileColumn hands out the row
 * rectangles in order while the template is built, and its final height becomes the scroll range.
 * The lines with the ids are filled in at each enabling and again when the sign-in state changes.
 * Pointers to rows are checked before use, so a page without some of them still works.
 */
#include "app/account/profile_page.h"

#include <string>

#include "app/account/auth_button.h"
#include "app/account/terms_controller.h"
#include "app/app_settings.h"
#include "app/audio/sounds_controller.h"
#include "app/net/user_identity.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/app_menu.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/scene.h"
#include "engine/ui/scroll_rect.h"

namespace app {
namespace {

constexpr const char* StartSceneName = "StartScene";
constexpr float ProfileRowGap = 12;

// Lays rows out from the top of the scrolled list.
class ProfileColumn {
 public:
  // Keeps the parent pointer without owning it; the column is only needed while the template is
  // being built.
  explicit ProfileColumn(engine::GameObject* parent) : parent_(parent) {}
  // Each call uses up space, so the order of the calls is the order on screen. The first Next(22)
  // covers 8 to 30 below the top, and the next row starts at 42.
  engine::RectTransform Next(float height) {
    const engine::RectTransform rect{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top_ - height}, {0, -top_}};
    top_ += height + ProfileRowGap;
    return rect;
  }
  // Includes the gap after the last row, which serves as the bottom margin of the list.
  float Height() const { return top_; }
  engine::GameObject* parent() const { return parent_; }

 private:
  engine::GameObject* parent_;
  float top_ = 8;
};

// Rows made here are 8 units lower than a full button; the sign-in button takes the full
// ButtonHeight.
engine::Button* AddRow(ProfileColumn& column, const char* name, const char* key, const char* fallback) {
  return PanelFrame::AddButton(column.parent(), name, PanelFrame::Tr(key, fallback),
                               column.Next(theme::ButtonHeight - 8), false);
}

// Starts empty and ignores taps; ShowIds writes the text later.
engine::Text* AddLine(ProfileColumn& column, const char* name) {
  auto* text =
      PanelFrame::AddText(column.parent(), name, "", column.Next(22), theme::CaptionSize, theme::TextSecondary);
  text->raycastTarget = false;
  return text;
}

// Takes a pointer to the show method so that the check for a missing host is written once; without
// a host the tap does nothing.
void Call(void (OverlayHost::*show)()) {
  if (auto* host = OverlayHost::Instance) (host->*show)();
}

}  // namespace

// Static and free of page state, so it needs no open page. Both preferences are changed before the
// scene load is requested, so the start scene finds them already reset.
void ProfilePage::ChangeLanguage() {
  if (auto* sounds = SoundsController::Instance) sounds->StopCategory();
  // The translations of the new language are fetched again, whatever version was stored.
  PrefsService::SetTranslationsVersion(-1);
  PrefsService::ClearSelectedLanguage();
  engine::SceneManager::LoadSceneAsync(StartSceneName);
}

void ProfilePage::OnEnable() {
  // Stands before the wired check so that the ids are fresh at every enabling, while the listeners
  // below are added once.
  ShowIds();
  if (wired) return;
  wired = true;
  // Signing in or out can happen while the page is open, and the user id line has to follow.
  Subscribe(AppUserSettingsManager::OnUserAuthStatusChanged, [this](bool) { ShowIds(); });
  if (ChangeLanguageButton) ChangeLanguageButton->AddListener([] { ChangeLanguage(); });
  if (SettingButton) SettingButton->AddListener([] { Call(&OverlayHost::ShowSettingsPanel); });
  if (NotificationsButton) NotificationsButton->AddListener([] { Call(&OverlayHost::ShowNotificationsSettingsPanel); });
  if (AboutAppButton) AboutAppButton->AddListener([] { Call(&OverlayHost::ShowAboutAppPanel); });
  if (TelegramButton) TelegramButton->AddListener([] { TermsController::OpenSupportChat(); });
  if (EmailButton) EmailButton->AddListener([] { TermsController::OpenSupportMail(); });
  if (TermsButton) TermsButton->AddListener([] { TermsController::OpenTermsOpen(); });
  if (PrivacyButton) PrivacyButton->AddListener([] { TermsController::OpenPolicyOpen(); });
}

void ProfilePage::Start() { AppMenu::onPageChange.Invoke(AppMenuItem::Profile); }

void ProfilePage::ShowIds() {
  if (AppId) AppId->text = PanelFrame::FormatField("App copy id: {0}", UserIdentity::GetUniqDeviceId());
  if (AppVersion) AppVersion->text = std::string("App version: ") + settings::AppVersion;
  // The two lines above do not depend on the user; from here on only the user id line is
  // concerned.
  if (!UserId) return;
  const auto* manager = AppUserSettingsManager::Instance;
  const bool signedIn = manager && !manager->data.inner_user_id.empty();
  UserId->text = signedIn ? PanelFrame::FormatField("App user id: {0}", manager->data.inner_user_id) : "";
  // Signed out, the line is hidden as well as emptied. It is the last row, so hiding it leaves no
  // hole in the column.
  UserId->gameObject()->SetActive(signedIn);
}

engine::ObjectTemplate ProfilePage::Template() {
  return engine::ObjectTemplate([] {
    auto root =
        PanelFrame::Build<ProfilePage>("ProfilePage", PanelFrame::Kind::Page, PanelFrame::Tr("profile", "Profile"));
    auto* page = root->GetComponent<ProfilePage>();
    // The rows go into the content object of the scroll view, not into the view itself.
    auto* list = PanelFrame::AddVerticalScroll(PanelFrame::Content(*root), "ScrollView",
                                               engine::RectTransform::Stretch(), "Rows")
                     ->content;
    ProfileColumn column(list);
    page->SignInButton = AuthButton::Add(list, "AuthButton", column.Next(theme::ButtonHeight));
    page->ChangeLanguageButton = AddRow(column, "ChangeLanguageButton", "change_language", "Change language");
    page->SettingButton = AddRow(column, "SettingButton", "settings", "Settings");
    page->NotificationsButton = AddRow(column, "NotificationsButton", "notification_panel_settings_title", "Reminders");
    page->AboutAppButton = AddRow(column, "AboutAppButton", "about_app", "About the app");
    page->TelegramButton = AddRow(column, "TelegramButton", "telegram_support", "Support chat");
    page->EmailButton = AddRow(column, "EmailButton", "email_support", "Write to support");
    page->TermsButton = AddRow(column, "TermsButton", "terms_of_service", "Terms of use");
    page->PrivacyButton = AddRow(column, "PrivacyButton", "privacy_policy", "Privacy policy");
    page->AppId = AddLine(column, "AppId");
    page->AppVersion = AddLine(column, "AppVersion");
    page->UserId = AddLine(column, "UserId");
    // Must come after the last row, as Height grows with each Next; set earlier, the rows added
    // later would lie beyond the scroll range.
    list->rect->SetSize({0, column.Height()});
    return root;
  });
}

}  // namespace app
