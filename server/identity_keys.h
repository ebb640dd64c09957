#pragma once

#include <openssl/evp.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace server {

// One stand-in identity provider's RSA key pair, made afresh at every start, and the RS256
// ID tokens it signs and checks for its issuer and audience. Tokens from an earlier run
// therefore no longer verify.
class IdentityKeys {
 public:
  static constexpr const char* Issuer = "https://identity.orvessa.invalid";
  static constexpr const char* Audience = "orvessa-app";

  IdentityKeys();
  IdentityKeys(std::string issuer, std::string audience, std::string keyId);

  const std::string& IssuerName() const { return issuer; }
  const std::string& AudienceName() const { return audience; }

  // A signed compact JWT carrying `claims`, its header naming this key.
  std::string Sign(const nlohmann::json& claims) const;
  // The claims of a token whose signature, issuer, audience and expiry all hold; else none.
  std::optional<nlohmann::json> Verify(const std::string& token) const;
  // The public key as a JSON Web Key (RFC 7517), for the provider's JWKS document.
  nlohmann::json Jwk() const;

  static std::string Base64Url(const std::string& bytes);

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key;
  std::string issuer = Issuer;
  std::string audience = Audience;
  std::string keyId;
};

}  // namespace server
