#pragma once

#include <string>

#include "app/net/auth_requests_service.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"

namespace app {

// Sign-in with Google or Apple. The sign-in runs in the system browser while the panel shows
// its busy indicator; closing the panel cancels it.
class AuthPanel : public FaderPanel {
 public:
  // The panel last created, while it lives.
  static inline AuthPanel* Instance = nullptr;

  engine::Button* LoginGoogleButton = nullptr;
  engine::Button* LoginAppleButton = nullptr;
  engine::Button* CloseButton = nullptr;
  engine::GameObject* Loader = nullptr;
  // Set by a screen that goes on by itself after a sign-in (the welcome panel).
  bool PreventCallOnAuthSuccess = false;

  engine::Event<> onAuthPanelClose;
  engine::Event<> onAuthorized;
  engine::Event<> onAuthorizationFailed;

  static engine::ObjectTemplate Template();

  // The sign-in sequence with the server once the provider has named the user.
  engine::Task<> HandleLoggedIn(SignInType type, std::string id, std::string name, std::string email);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnPanelClose() override;
  void OnDestroy() override;

 private:
  engine::Task<> GoogleSignIn();
  engine::Task<> AppleSignIn();
  void SetBusy(bool busy);

  bool wired = false;
};

}  // namespace app
