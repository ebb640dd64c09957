/*
 * Builds one form for an action and posts it to the action log address. SendAction starts
 * RequestData as a routine on this component; that routine fills the form from the profile id, the
 * stored language, the platform and the values of the current run, then waits for the request to
 * end just to log a failure. The session id and the advertising id are filled in by OnEnable, so a
 * report carries them only once the object has been enabled.
 */
#include "app/net/action_log_events.h"

#include "app/app_settings.h"
#include "app/content/base_urls.h"
#include "app/net/advertising_id_helper.h"
#include "app/net/user_identity.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/net/http_client.h"
#include "engine/util/guid.h"
#include "platform/device_identifier.h"
#include "platform/native_player.h"

namespace app {

std::string ActionLogEvents::requestUrl() { return Requester::apiBaseUrl() + "/api/actionLog/"; }

void ActionLogEvents::Awake() {
  // A second copy destroys its own object and returns before DontDestroyOnLoad, so the first one
  // keeps its session id and stays the target of instance.
  if (instance && instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::SceneManager::DontDestroyOnLoad(gameObject());
}

void ActionLogEvents::OnEnable() {
  // OnEnable runs again whenever the object is re-enabled; the flag keeps one session id for the
  // object's life and stops the advertising id lookup, with its permission request, from being
  // repeated.
  if (sessionStarted) return;
  sessionStarted = true;
  runSessionId = engine::NewGuid();
  advertisingId = AdvertisingIdHelper::GetAndroidAdvertiserId();
}

void ActionLogEvents::OnDestroy() {
  // A duplicate removed in Awake also ends up here, and it must not clear the pointer to the
  // surviving object.
  if (instance == this) instance = nullptr;
}

std::string ActionLogEvents::GetPlatform() {
  switch (platform::CurrentPlatform()) {
    case platform::RuntimePlatform::Android: return "1";
    case platform::RuntimePlatform::IPhonePlayer: return "2";
    // Leaves the switch so that the build target decides: "3" in an Apple build, "0" in any other.
    case platform::RuntimePlatform::Other: break;
  }
#if defined(__APPLE__)
  return "3";
#else
  return "0";
#endif
}

// "neutral" and no gender at all both read as "other".
std::string ActionLogEvents::GetSex() {
  const auto* manager = AppUserSettingsManager::Instance;
  // Without a manager the gender is empty and falls through to "3".
  const std::string gender = manager ? manager->data.settings.gender : std::string();
  if (gender == "male") return "1";
  if (gender == "female") return "2";
  return "3";
}

FormData ActionLogEvents::GetPhrasesRequestPostData(ActionType type, const std::string& param,
                                                    const std::string& param1, const std::string& param2) const {
  return {
      {"app_inner_id", UserIdentity::GetProfileIdOrIfNotDeviceId()},
      {"language_id", PrefsService::GetLanguage().value_or("")},
      {"app_version", settings::AppVersion},
      {"session_id", runSessionId},
      {"action_log_type_id", std::to_string(static_cast<int>(type))},
      {"params", param},
      {"params1", param1},
      {"params2", param2},
      {"platform_id", GetPlatform()},
      {"ip", platform::IPv4Address()},
      {"advertising_id", advertisingId},
      {"sex_id", GetSex()},
  };
}

void ActionLogEvents::SendAction(ActionType type, const std::string& param, const std::string& param1,
                                 const std::string& param2) {
  StartRoutine(RequestData(type, param, param1, param2));
}

// Takes the texts by value because the coroutine can outlive the SendAction call, whose references
// may point at temporaries such as the default arguments.
engine::Routine ActionLogEvents::RequestData(ActionType type, std::string param, std::string param1,
                                             std::string param2) {
  auto request = engine::HttpRequest::PostForm(requestUrl(), GetPhrasesRequestPostData(type, param, param1, param2));
  request->SetHeader("Token", BaseUrls::apiToken);
  engine::HttpClient::Instance().Send(request);
  co_await engine::AwaitCompletion(request->Done());
  if (request->Outcome() != engine::HttpOutcome::Success) engine::Log::Info("REQ ERROR " + request->Body());
}

}  // namespace app
