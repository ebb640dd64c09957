#pragma once

#include <openssl/evp.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace server {

// The stand-in identity provider's RSA key pair, made afresh at every start, and the RS256
// ID tokens it signs and checks. Tokens from an earlier run therefore no longer verify.
class IdentityKeys {
 public:
  static constexpr const char* Issuer = "https://identity.orvessa.invalid";
  static constexpr const char* Audience = "orvessa-app";

  IdentityKeys();

  // A signed compact JWT carrying `claims`.
  std::string Sign(const nlohmann::json& claims) const;
  // The claims of a token whose signature, issuer, audience and expiry all hold; else none.
  std::optional<nlohmann::json> Verify(const std::string& token) const;

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key;
};

}  // namespace server
