/*
 * Builds the legal and support addresses from the settings and passes them through one helper to
 * the system browser, for the buttons and static callers alike.
 */
#include "app/account/terms_controller.h"

#include "app/app_settings.h"
#include "engine/core/log.h"
#include "platform/system_browser.h"

namespace app {
namespace {

void Open(const std::string& url) {
  // A failed opening is only logged; the caller gets no result.
  if (!platform::SystemBrowser::Open(url))
    engine::Log::Error("<color=red>The address cannot be opened: " + url + "</color>");
}

}  // namespace

std::string TermsController::TermsUrl() { return std::string(settings::WebSiteBase) + "/terms"; }
std::string TermsController::PrivacyUrl() { return std::string(settings::WebSiteBase) + "/policy"; }
std::string TermsController::SupportMail() {
  return platform::SystemBrowser::MailTo(settings::SupportEmail, "Affirmation(Support)");
}

void TermsController::OpenTermsOpen() { Open(TermsUrl()); }
void TermsController::OpenPolicyOpen() { Open(PrivacyUrl()); }
void TermsController::OpenSupportChat() { Open(settings::SupportChat); }
void TermsController::OpenSupportMail() { Open(SupportMail()); }

void TermsController::OnEnable() {
  // A repeated enable would otherwise add second listeners, and one click would open the page
  // twice.
  if (wired) return;
  wired = true;
  // Buttons must be set before the first enable: a null one is skipped and not wired later.
  if (TermsButton) TermsButton->AddListener([] { OpenTermsOpen(); });
  if (PrivacyButton) PrivacyButton->AddListener([] { OpenPolicyOpen(); });
}

}  // namespace app
