#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/task.h"
#include "engine/net/http_client.h"

namespace platform {

// Where a provider's sign-in lives and who the application is to it.
struct OAuthProvider {
  std::string name;  // "google" or "apple"
  std::string issuer;
  std::string clientId;
  std::string authorizationEndpoint;
  std::string tokenEndpoint;
  std::string jwksUri;
  std::string revocationEndpoint;
  // Further query fields of the authorization page ("&name=value…"), already encoded.
  std::string extraParameters;
};

// Who signed in, and the tokens that speak for them. The refresh token is a secret: it is
// kept in the secret store and never logged.
struct FederatedUser {
  std::string id;
  std::string name;
  std::string email;
  std::string idToken;
  std::string refreshToken;
};

struct SignInResult {
  enum class Outcome { SignedIn, Cancelled, Failed };
  Outcome outcome = Outcome::Failed;
  FederatedUser user;
  std::string error;
};

// What the phone's Google and Apple services do for the application, as OAuth 2.0 for native
// applications (RFC 8252): the provider's authorization page opens in the system browser, its
// answer comes back to a loopback listener (LoopbackRedirect), checked by a random state and
// bound to this run by PKCE (S256); the code is exchanged for an ID token, verified against
// the provider's keys, and a refresh token. One sign-in per object; the frame loop calls
// Update, which waits for the browser's answer without blocking and ends it after a time-out.
class OAuthSignIn {
 public:
  static constexpr double TimeoutSeconds = 300;

  explicit OAuthSignIn(OAuthProvider provider);
  ~OAuthSignIn();
  OAuthSignIn(const OAuthSignIn&) = delete;
  OAuthSignIn& operator=(const OAuthSignIn&) = delete;

  // Opens the listener and the browser; ends with the outcome, never with an error.
  engine::Task<SignInResult> Start(double now);
  void Update(double now);
  // Ends a sign-in in progress as cancelled.
  void Cancel();
  // The listener's redirect address while one is open (for the driver's browser).
  std::string RedirectUri() const;

  // A fresh, verified ID token for the refresh token; throws engine::Error.
  static engine::Task<FederatedUser> Refresh(OAuthProvider provider, std::string refreshToken);
  // Asks the provider to forget the refresh token; throws engine::Error when it did not answer.
  static engine::Task<> Revoke(OAuthProvider provider, std::string refreshToken);

 private:
  struct Flow;
  static engine::Task<SignInResult> Run(std::shared_ptr<Flow> flow);

  std::shared_ptr<Flow> flow_;
};

}  // namespace platform
