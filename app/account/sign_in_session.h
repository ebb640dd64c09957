#pragma once

#include <memory>
#include <string>

#include "app/net/auth_requests_service.h"
#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "engine/core/task.h"
#include "platform/oauth_sign_in.h"

namespace app {

// The signed-in session behind the sign-in panel: the sign-in in progress, and afterwards the
// provider's refresh token, kept in the secret store of the data folder, from which a new ID
// token is obtained silently at start and whenever the kept one expires (IdTokenHolder's
// renewal). The session is the state of one long-lived object that the start scene makes (a
// second copy destroys itself); the static operations reach it. Made, it restores a session
// kept by an earlier run, so the renewal runs beside the start's own requests; destroyed, it
// ends a sign-in in progress and takes this run's ID token and renewal with it.
class SignInSession : public engine::Component, public engine::SingleInstance<SignInSession> {
 public:
  // A kept ID token this close to its expiry is renewed first.
  static constexpr int RenewalMarginSeconds = 60;

  // The provider the stand-in server (or the real one) plays under the application server.
  static platform::OAuthProvider Provider(SignInType type);
  static const char* ProviderName(SignInType type);

  // A new sign-in in the system browser, ending one still in progress as cancelled. Without the
  // session's object it fails at once.
  static engine::Task<platform::SignInResult> Begin(SignInType type);
  // The sign-in in progress, or none.
  static platform::OAuthSignIn* Current();
  // From the frame loop while a sign-in is in progress.
  static void UpdateSignIn();
  static void Cancel();

  // After a sign-in: keeps the ID token for the profile requests and the refresh token for
  // later runs. A refresh token that cannot be stored is logged; the session then lasts this run.
  static void Keep(SignInType type, const platform::FederatedUser& user);
  // Forgets the session here and asks the provider to revoke its refresh token.
  static engine::Task<> SignOut();
  static bool HasSession();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Session;
  // The session of the live object, or none; shared, so a renewal under way outlives the object.
  static std::shared_ptr<Session> Live();
  // At start: a session kept by an earlier run renews its ID token now, through IdTokenHolder.
  static engine::Task<> RestoreAtStart();
  static engine::Task<> RenewIfExpired();
  static engine::Task<> Renew();

  std::shared_ptr<Session> session;
};

}  // namespace app
