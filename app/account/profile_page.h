#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class AuthButton;

// The profile page of the main menu: the sign-in button, the language change, the settings,
// reminder settings and about panels, the support channels and the legal pages, and who this
// copy of the application and its user are.
class ProfilePage : public FaderPanel {
 public:
  AuthButton* SignInButton = nullptr;
  engine::Button* ChangeLanguageButton = nullptr;
  engine::Button* SettingButton = nullptr;
  engine::Button* NotificationsButton = nullptr;
  engine::Button* AboutAppButton = nullptr;
  engine::Button* TelegramButton = nullptr;
  engine::Button* EmailButton = nullptr;
  engine::Button* TermsButton = nullptr;
  engine::Button* PrivacyButton = nullptr;
  engine::Text* AppId = nullptr;
  engine::Text* AppVersion = nullptr;
  engine::Text* UserId = nullptr;

  static engine::ObjectTemplate Template();

  // Stops what plays and starts again at the start scene, which asks for a language.
  static void ChangeLanguage();

 protected:
  void OnEnable() override;
  // The bottom menu lights the entry of the page that starts.
  void Start() override;

 private:
  void ShowIds();

  bool wired = false;
};

}  // namespace app
