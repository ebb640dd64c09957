/*
 * Checks that IdentityKeys accepts a token it signed itself and refuses altered, expired, badly
 * formed or foreign ones. The helpers build a valid set of claims and encode text by hand, so that
 * tokens can be forged without going through Sign.
 */
#include "identity_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using server::IdentityKeys;

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Claims that should pass as they stand. A negative `expiresIn` puts the expiry in the past: -1
// means one second ago.
nlohmann::json Claims(std::int64_t expiresIn = 3600) {
  return {{"iss", IdentityKeys::Issuer}, {"sub", "1234"}, {"aud", IdentityKeys::Audience}, {"exp", Now() + expiresIn}};
}

std::string Base64UrlOf(const std::string& text) {
  // Enough for the short JSON headers below; padding is dropped as in a JWT.
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  int bits = 0;
  unsigned value = 0;
  for (unsigned char c : text) {
    value = (value << 8) | c;
    bits += 8;
    // Takes six bits at a time from the top of what is pending; the mask hides older bits still in
    // `value`. For "{" (01111011) that is 011110 = 30, 'e', and the two bits left over become
    // 110000 = 48, 'w', below.
    while (bits >= 6) {
      out += alphabet[(value >> (bits - 6)) & 63];
      bits -= 6;
    }
  }
  if (bits > 0) {
    out += alphabet[(value << (6 - bits)) & 63];
  }
  return out;
}

TEST(IdentityKeysTest, VerifiesOnlyWhatItSignedAndStillHolds) {
  const IdentityKeys keys;
  const auto token = keys.Sign(Claims());
  const auto claims = keys.Verify(token);
  ASSERT_TRUE(claims);
  EXPECT_EQ((*claims)["sub"], "1234");

  const auto payloadStart = token.find('.') + 1;
  const auto signatureStart = token.rfind('.') + 1;
  std::string flipped = token;
  // Swapping between 'A' and 'B' guarantees a change. A character inside the signature is used
  // because the last one may carry unused bits.
  flipped[signatureStart + 5] = flipped[signatureStart + 5] == 'A' ? 'B' : 'A';
  std::string otherPayload = token;
  // Replaces only the part between the two dots, so the old signature now stands beside a
  // different subject.
  otherPayload.replace(payloadStart, signatureStart - 1 - payloadStart,
                       Base64UrlOf(Claims().dump().replace(Claims().dump().find("1234"), 4, "9999")));
  auto wrongAudience = Claims();
  wrongAudience["aud"] = "someone-else";
  auto numericIssuer = Claims();
  numericIssuer["iss"] = 7;
  auto noSubject = Claims();
  noSubject.erase("sub");
  const std::string unsignedToken =
      Base64UrlOf(R"({"alg":"none","typ":"JWT"})") + "." + Base64UrlOf(Claims().dump()) + ".";

  // The tokens with wrong claims are properly signed by `keys`, so only the claim can be the
  // reason for refusal. The "alg none" token has three parts with an empty signature.
  const std::pair<const char*, std::string> refused[] = {
      {"signature changed", flipped},
      {"payload changed", otherPayload},
      {"expired", keys.Sign(Claims(-1))},
      {"other audience", keys.Sign(wrongAudience)},
      {"issuer not text", keys.Sign(numericIssuer)},
      {"no subject", keys.Sign(noSubject)},
      {"alg none", unsignedToken},
      {"signed by another key", IdentityKeys().Sign(Claims())},
      {"two parts", token.substr(0, signatureStart - 1)},
      {"four parts", token + ".x"},
      {"not base64", "a*b.c.d"},
      {"empty", ""},
  };
  for (const auto& [name, bad] : refused) {
    SCOPED_TRACE(name);
    // Malformed text and wrongly typed claims must also end in an empty result and not in an
    // exception.
    EXPECT_FALSE(keys.Verify(bad));
  }
}

}  // namespace
