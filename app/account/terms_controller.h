#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/button.h"

namespace app {

// The terms and privacy buttons of a screen, and the addresses every screen opens for the
// legal pages and the support channels (in the system browser or mail program).
class TermsController : public engine::Component {
 public:
  engine::Button* TermsButton = nullptr;
  engine::Button* PrivacyButton = nullptr;

  static std::string TermsUrl();
  static std::string PrivacyUrl();
  static std::string SupportMail();

  static void OpenTermsOpen();
  static void OpenPolicyOpen();
  static void OpenSupportChat();
  static void OpenSupportMail();

 protected:
  void OnEnable() override;

 private:
  bool wired = false;
};

}  // namespace app
