/*
 * Opens webSiteUrl on a button press, read at the press; an empty one gets the default in Awake.
 */
#include "app/talks/online_therapy_splash.h"

#include "app/app_settings.h"
#include "platform/system_browser.h"

namespace app {

void OnlineTherapySplash::Awake() {
  if (webSiteUrl.empty()) webSiteUrl = settings::WebSiteBase;
}

void OnlineTherapySplash::Start() {
  if (button) button->AddListener([this] { platform::SystemBrowser::Open(webSiteUrl); });
}

}  // namespace app
