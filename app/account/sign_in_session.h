#pragma once

#include <memory>
#include <string>

#include "app/net/auth_requests_service.h"
#include "engine/core/component.h"
#include "engine/core/task.h"
#include "platform/oauth_sign_in.h"

namespace app {

// The signed-in session behind the sign-in panel: the sign-in in progress, and afterwards the
// provider's refresh token, kept in the secret store of the data folder, from which a new ID
// token is obtained silently at start and whenever the kept one expires (IdTokenHolder's
// renewal). One per process.
class SignInSession {
 public:
  // A kept ID token this close to its expiry is renewed first.
  static constexpr int RenewalMarginSeconds = 60;

  // The provider the stand-in server (or the real one) plays under the application server.
  static platform::OAuthProvider Provider(SignInType type);
  static const char* ProviderName(SignInType type);

  // A new sign-in in the system browser, ending one still in progress as cancelled.
  static engine::Task<platform::SignInResult> Begin(SignInType type);
  // The sign-in in progress, or none.
  static platform::OAuthSignIn* Current();
  // From the frame loop while a sign-in is in progress.
  static void Update();
  static void Cancel();

  // After a sign-in: keeps the ID token for the profile requests and the refresh token for
  // later runs. A refresh token that cannot be stored is logged; the session then lasts this run.
  static void Keep(SignInType type, const platform::FederatedUser& user);
  // At start: a session kept by an earlier run renews its ID token now, through IdTokenHolder.
  static engine::Task<> RestoreAtStart();
  // Forgets the session here and asks the provider to revoke its refresh token.
  static engine::Task<> SignOut();
  static bool HasSession();
  // What a new run finds in memory: no sign-in, no session, no renewal (kept secrets stay).
  static void ResetForTests();

 private:
  static engine::Task<> RenewIfExpired();
  static engine::Task<> Renew();
};

// Restores a kept session as soon as the start scene is made, so the renewal runs beside the
// start's own requests.
class SignInSessionRestorer : public engine::Component {
 protected:
  void Awake() override;
};

}  // namespace app
