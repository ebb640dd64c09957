/*
 * Checks the two halves of an OAuth sign-in that can be tested without a network: the PKCE values
 * and the verification of ID tokens. The token test signs its own JWTs with a local key, varies
 * one thing per row, and passes them to Verify with a fixed time, so the outcome does not depend
 * on the clock.
 */
#include "platform/oauth_tokens.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/error.h"
#include "identity_keys.h"

namespace {

using platform::OAuthTokens;

TEST(OAuthTokensTest, TheCodeChallengeIsS256OfTheVerifier) {
  // The example of RFC 7636, appendix B.
  EXPECT_EQ(OAuthTokens::CodeChallenge("dBytkGrV7XUM-uB69V58vsaQZE0r9z_pB2iCFRQUiHi"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  const auto verifier = OAuthTokens::RandomText(32);
  // 32 bytes in unpadded base64url: ten groups of three give 40 characters and the two bytes left
  // give 3.
  EXPECT_EQ(verifier.size(), 43u) << "within PKCE's 43 to 128 characters";
  EXPECT_NE(OAuthTokens::RandomText(32), verifier);
}

// Only a token signed by a key of the provider's JWKS, for our client, from the provider's
// issuer, with a subject and not expired, is taken.
TEST(OAuthTokensTest, AnIdTokenIsTakenOnlyWhenEveryCheckHolds) {
  const server::IdentityKeys provider("https://issuer.test", "client-1", "k1");
  // Same issuer, client and key id as the provider, so only the signature can tell the two apart.
  const server::IdentityKeys stranger("https://issuer.test", "client-1", "k1");
  const engine::Json jwks = engine::Json::parse(nlohmann::json{{"keys", {provider.Jwk()}}}.dump());
  const std::int64_t now = 1'800'000'000;
  const auto claims = [&](const nlohmann::json& changes) {
    nlohmann::json base = {{"iss", "https://issuer.test"}, {"aud", "client-1"}, {"sub", "42"}, {"exp", now + 60}};
    // claims({}) passes a null value, on which update would throw; the base claims are then used
    // as they are.
    if (changes.is_object()) base.update(changes);
    return base;
  };
  const std::string good = provider.Sign(claims({}));
  std::string tampered = good;
  // Changes one character just after the first dot, inside the claims, and leaves the header and
  // the signature as they were.
  tampered[tampered.find('.') + 5] ^= 1;
  struct Case {
    const char* name;
    std::string token;
    const char* error;  // empty: taken
  };
  // The unsigned row keeps the last dot with nothing after it. The expired row sets exp to now
  // itself, so a token is already refused in the second it expires.
  const Case cases[] = {
      {"signed by the provider", good, ""},
      {"audience among several", provider.Sign(claims({{"aud", {"other", "client-1"}}})), ""},
      {"signed by another key", stranger.Sign(claims({})), "signature"},
      {"claims changed after signing", tampered, "signature"},
      {"unsigned", good.substr(0, good.rfind('.') + 1), "signature"},
      {"another issuer", provider.Sign(claims({{"iss", "https://elsewhere.test"}})), "issuer"},
      {"another audience", provider.Sign(claims({{"aud", "client-2"}})), "audience"},
      {"no subject", provider.Sign(claims({{"sub", ""}})), "subject"},
      {"expired", provider.Sign(claims({{"exp", now}})), "expired"},
      {"not a JWT", "abc", "not a signed JWT"},
  };
  for (const auto& c : cases) {
    std::string error;
    try {
      const auto taken = OAuthTokens::Verify(c.token, jwks, "https://issuer.test", "client-1", now);
      EXPECT_EQ(taken["sub"], "42") << c.name;
    } catch (const engine::Error& e) {
      error = e.what();
    }
    if (*c.error) {
      // A token wrongly taken leaves error empty, so the search finds nothing and the row fails.
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    } else {
      EXPECT_EQ(error, "") << c.name;
    }
  }
}

}  // namespace
