#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/util/json_fields.h"

namespace platform {

// The cryptography of a native application's sign-in: PKCE's verifier and challenge, random
// states, and the check of an RS256 ID token against its provider's JWKS document.
class OAuthTokens {
 public:
  static std::string Base64Url(const std::string& bytes);
  // None for text that is not unpadded base64url.
  static std::optional<std::string> FromBase64Url(const std::string& text);
  // `bytes` random bytes as base64url text; throws engine::Error when the system has none.
  static std::string RandomText(int bytes = 32);
  // The S256 challenge of a verifier: base64url(SHA-256(verifier)).
  static std::string CodeChallenge(const std::string& verifier);

  // The claims of a compact JWT, read without any check (none when it does not read).
  static std::optional<engine::Json> Claims(const std::string& token);
  // The claims when the token is signed by a key of `jwks` with RS256 and names `issuer` and
  // `audience`, has a subject and has not expired at `now` (seconds since 1970); otherwise throws
  // engine::Error saying which of these failed.
  static engine::Json Verify(const std::string& token, const engine::Json& jwks, const std::string& issuer,
                             const std::string& audience, std::int64_t now);
  static std::int64_t Now();
};

}  // namespace platform
