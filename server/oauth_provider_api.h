#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "api_area.h"
#include "api_context.h"

namespace server {

// The stand-in Google and Apple of an application's sign-in (OAuth 2.0 for native
// applications, authorization code with PKCE), under /oauth/{google|apple}/:
//   GET  authorize  the authorization page, a small form (e-mail, name) a browser shows;
//   POST authorize  its answer, sent back to the application's loopback redirect: a code, or
//                   "access_denied" when cancelled ("server_error" when a test says "fail");
//   POST token      the code (with its PKCE verifier) or a refresh token for a signed ID token
//                   (Google's renewal also hands out a new refresh token in place of the old);
//   POST revoke     forgets a refresh token;
//   GET  jwks       the provider's signing key.
// Codes live a minute in memory; refresh tokens are kept in the database, by their digest.
class OAuthProviderApi : public ApiArea {
 public:
  static constexpr int IdTokenSeconds = 3600;
  // Google may answer a renewal with a new refresh token and retire the old one; the stand-in
  // always does, so a client that keeps only the first is caught. Apple never rotates.
  static bool RotatesRefreshTokens(const std::string& provider) { return provider == "google"; }

  explicit OAuthProviderApi(const ApiContext& context);
  void Register(Listener& app) override;

 private:
  struct Grant {
    std::string provider;
    std::string clientId;
    std::string redirectUri;
    std::string challenge;
    std::string email;
    std::string name;
    std::chrono::steady_clock::time_point expires;
  };

  void Authorize(const std::string& provider, const httplib::Request& request, httplib::Response& response);
  void Token(const std::string& provider, const httplib::Request& request, httplib::Response& response);
  // An ID token and the rest of a token answer for the user.
  nlohmann::ordered_json TokenAnswer(const std::string& provider, const std::string& email, const std::string& name);

  const ApiContext& context;
  std::mutex mutex;
  std::map<std::string, Grant> codes;
};

}  // namespace server
