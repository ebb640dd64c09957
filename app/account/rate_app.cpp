#include "app/account/rate_app.h"

#include "app/app_settings.h"
#include "engine/core/log.h"
#include "platform/native_player.h"
#include "platform/rating_dialog.h"
#include "platform/system_browser.h"

namespace app {
namespace {

// The host's rating dialog: Android's feedback dialog; nothing elsewhere.
void RequestRateUs() { platform::RatingDialog::Request(); }

}  // namespace

bool RateApp::IsRuntimeMobile() { return platform::CurrentPlatform() != platform::RuntimePlatform::Other; }

void RateApp::Start() {
  if (!myButton) myButton = GetComponent<engine::Button>();
  if (myButton) myButton->AddListener([this] { Rate(); });
}

void RateApp::Rate() {
  if (TryToShowNative()) OpenStorePage();
}

bool RateApp::TryToShowNative() {
  if (NativeTried || platform::CurrentPlatform() == platform::RuntimePlatform::Android || !IsRuntimeMobile()) {
    return true;
  }
  RequestRateUs();
  NativeTried = true;
  return false;
}

void RateApp::RateNative() {
  engine::Log::Info("Native rating requested");
  if (IsRuntimeMobile()) RequestRateUs();
}

void RateApp::OpenStorePage() { platform::SystemBrowser::Open(settings::StorePage); }

}  // namespace app
