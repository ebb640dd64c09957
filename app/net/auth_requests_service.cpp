/*
 * Turns a federated sign-in into a current user record. LoginOrRegister looks the profile up by
 * id, creates it when the lookup brings nothing, and hands the server's JSON to
 * AppUserSettingsManager. Both requests first obtain their header from ProofOfSignIn, which may
 * renew the token, and both turn a standard exception into an empty optional.
 */
#include "app/net/auth_requests_service.h"

#include <exception>

#include "app/content/base_urls.h"
#include "app/net/api_requests.h"
#include "app/net/id_token_holder.h"
#include "app/net/requester.h"
#include "app/net/user_identity.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/log.h"
#include "engine/util/json_record.h"

namespace app {
namespace {

// The sign-in proof of the profile requests; left out while no token is
// kept, so the server refuses the request as unsigned.
engine::Task<RequestHeaders> ProofOfSignIn(RequestHeaders headers) {
  // A failed renewal throws from here; the callers await this inside their try blocks, so it
  // counts as a failed lookup or registration.
  std::string authorization = co_await IdTokenHolder::Authorization();
  if (!authorization.empty()) headers.emplace_back("Authorization", std::move(authorization));
  co_return headers;
}

}  // namespace

const AppUserSettings& AuthRequestsService::Profile() {
  // Static so that the returned reference stays valid when there is no manager.
  static const AppUserSettings none;
  const auto* manager = AppUserSettingsManager::Instance;
  return manager ? manager->data : none;
}

engine::Task<std::optional<std::string>> AuthRequestsService::Login(std::string id) {
  try {
    // The lookup carries the sign-in proof alone.
    auto headers = co_await ProofOfSignIn(RequestHeaders{});
    co_return co_await Requester::GetData(ApiRequests::profilesUrl(ApiRequests::PathSegment(id), "/app"),
                                          std::move(headers));
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

// Copies what the user has gathered on this device into a fresh record and sets just the one
// provider id that matches the sign-in type; the other keeps its default.
AppUserSettings AuthRequestsService::NewProfile(SignInType type, const std::string& id, const std::string& name,
                                                const std::string& email) {
  const AppUserSettings& current = Profile();
  AppUserSettings profile;
  // Keeps the id the requests already use: the record's own when it has one, otherwise the device
  // id.
  profile.inner_user_id = UserIdentity::GetProfileIdOrIfNotDeviceId();
  profile.name = name;
  profile.email = email;
  profile.user_phrases = current.user_phrases;
  profile.settings = current.settings;
  profile.progress = current.progress;
  profile.favorites = current.favorites;
  profile.black_list = current.black_list;
  profile.polling_result = current.polling_result;
  profile.pinned_categories = current.pinned_categories;
  profile.notifications = current.notifications;
  if (type == SignInType::Apple) profile.apple_user_id = id;
  if (type == SignInType::Google) profile.google_user_id = id;
  return profile;
}

engine::Task<std::optional<std::string>> AuthRequestsService::Register(SignInType type, std::string id,
                                                                       std::string name, std::string email) {
  // The record is turned into text before the first wait, so changes made to it while the request
  // runs are not part of what is sent.
  const std::string json = engine::ToJsonText(NewProfile(type, id, name, email));
  try {
    auto headers = co_await ProofOfSignIn(RequestHeaders{});
    co_return co_await Requester::Send(ApiRequests::profilesUrl(), json, "POST", std::move(headers));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("<color=red>") + e.what() + "</color>");
    co_return std::nullopt;
  }
}

engine::Task<bool> AuthRequestsService::LoginOrRegister(SignInType type, std::string id, std::string name,
                                                        std::string email) {
  // The id is copied here because Register may need it again; name and email are used once and can
  // be moved.
  auto answer = co_await Login(id);
  // An empty answer counts as no profile, just like a failed lookup.
  if (!answer || answer->empty()) answer = co_await Register(type, id, std::move(name), std::move(email));
  if (!answer || answer->empty()) co_return false;
  // Read after the waits, since the manager may have come or gone while the requests ran; without
  // one the result is false even though the server answered.
  auto* manager = AppUserSettingsManager::Instance;
  co_return manager && manager->Login(*answer);
}

}  // namespace app
