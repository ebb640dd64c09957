/*
 * Sends a tap on a rate button either to the phone's own rating request or to the store page. On
 * iOS the first Rate of the process makes the native request and later ones open the store.
 */
#include "app/account/rate_app.h"

#include "app/app_settings.h"
#include "app/reminders/native_plugin.h"
#include "engine/core/log.h"
#include "platform/native_player.h"
#include "platform/system_browser.h"

namespace app {
bool RateApp::IsRuntimeMobile() { return platform::CurrentPlatform() != platform::RuntimePlatform::Other; }

void RateApp::Start() {
  // A button assigned beforehand is kept; otherwise the one on the same object is used.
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
  NativePlugin::RequestRateUs();
  NativeTried = true;
  return false;
}

void RateApp::RateNative() {
  engine::Log::Info("Native rating requested");
  // Does not set NativeTried, so a later Rate on iOS may still make its own native request.
  if (IsRuntimeMobile()) NativePlugin::RequestRateUs();
}

void RateApp::OpenStorePage() { platform::SystemBrowser::Open(settings::StorePage); }

}  // namespace app
