/*
 * Holds one key pair for each of the two providers, finds it by name, and derives a user's id from
 * provider and e-mail. Verify tries a token against both in turn and reports the first that
 * accepts it.
 */
#include "identity_providers.h"

#include <openssl/evp.h>

#include <utility>

namespace server {

IdentityProviders::IdentityProviders() : IdentityProviders(ORVESSA_GOOGLE_WEB_CLIENT_ID) {}

IdentityProviders::IdentityProviders(std::string googleClientId)
    : google(GoogleIssuer, std::move(googleClientId), "google-1"), apple(AppleIssuer, AppleClientId, "apple-1") {}

const IdentityKeys* IdentityProviders::Find(const std::string& provider) const {
  if (provider == "google") {
    return &google;
  }
  if (provider == "apple") {
    return &apple;
  }
  return nullptr;
}

std::optional<IdentityProviders::Identity> IdentityProviders::Verify(const std::string& token) const {
  for (const char* provider : {"google", "apple"}) {
    if (auto claims = Find(provider)->Verify(token)) {
      return Identity{provider, std::move(*claims)};
    }
  }
  return std::nullopt;
}

std::string IdentityProviders::FederatedId(const std::string& provider, const std::string& email) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The line break keeps the two parts distinct before they are hashed.
  const std::string input = provider + "\n" + email;
  EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
  std::string id;
  if (provider == "google") {
    id = "1";
    for (unsigned int i = 0; i < 20; ++i) {
      // A byte of 255 gives the digit 5; with the leading 1 the id has 21 digits.
      id += static_cast<char>('0' + digest[i] % 10);
    }
  } else {
    static const char* hex = "0123456789abcdef";
    id = "001";
    id += '.';
    for (unsigned int i = 0; i < 16; ++i) {
      // High half first: a byte of 167 gives a7, and 16 bytes give 32 digits.
      id += hex[digest[i] >> 4];
      id += hex[digest[i] & 15];
    }
    id += ".0420";
  }
  return id;
}

}  // namespace server
