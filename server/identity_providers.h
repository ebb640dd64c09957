#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "identity_keys.h"

namespace server {

// The two sign-in providers the stand-in server plays, "google" and "apple", each with its own
// issuer, registered client and key pair. The Google client is the application's Google web
// client id, as the real one is.
class IdentityProviders {
 public:
  static constexpr const char* GoogleIssuer = "https://accounts.google.orvessa.invalid";
  static constexpr const char* AppleIssuer = "https://appleid.apple.orvessa.invalid";
  static constexpr const char* AppleClientId = "orvessa-app";

  IdentityProviders();
  explicit IdentityProviders(std::string googleClientId);

  // None for a provider the server does not play.
  const IdentityKeys* Find(const std::string& provider) const;

  struct Identity {
    std::string provider;
    nlohmann::json claims;
  };
  // The provider whose key, issuer and audience the token holds to, with its claims; else none.
  std::optional<Identity> Verify(const std::string& token) const;

  // The user's id at a provider: derived from provider and e-mail, so it is stable across
  // runs, shaped like each provider's own ids.
  static std::string FederatedId(const std::string& provider, const std::string& email);

 private:
  IdentityKeys google;
  IdentityKeys apple;
};

}  // namespace server
