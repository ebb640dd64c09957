/*
 * Encodes and decodes base64url, makes random texts and PKCE challenges, and checks RS256 ID
 * tokens with OpenSSL. Verify is the longest path: Split cuts and decodes the token, RsaKey builds
 * a public key from each candidate in the key set, SignatureHolds tests it, and the claims are
 * parsed and compared after that. Claims takes the same first step but stops at reading, so what
 * it returns proves nothing about who issued the token. The functions keep no state between calls.
 */
#include "platform/oauth_tokens.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/error.h"

namespace platform {
namespace {

// Empty for a field that is missing or not a string. Verify leans on this: a token without "kid"
// gives an empty key id, which switches off the filter by id.
std::string Text(const engine::Json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The RSA public key of a JSON Web Key; none when it is not one.
Key RsaKey(const engine::Json& jwk) {
  // The deleter is a plain function pointer, so even an empty Key has to be given one.
  Key none(nullptr, &EVP_PKEY_free);
  const auto n = OAuthTokens::FromBase64Url(Text(jwk, "n"));
  const auto e = OAuthTokens::FromBase64Url(Text(jwk, "e"));
  if (Text(jwk, "kty") != "RSA" || !n || !e || n->empty() || e->empty()) return none;
  // The decoded bytes are big-endian, as BN_bin2bn expects. Both numbers are declared before the
  // builder and live to the end of the function, because the builder refers to them until
  // OSSL_PARAM_BLD_to_param has run.
  std::unique_ptr<BIGNUM, decltype(&BN_free)> modulus(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(n->data()), static_cast<int>(n->size()), nullptr), &BN_free);
  std::unique_ptr<BIGNUM, decltype(&BN_free)> exponent(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(e->data()), static_cast<int>(e->size()), nullptr), &BN_free);
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(), &OSSL_PARAM_BLD_free);
  if (!modulus || !exponent || !build ||
      OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get()) != 1) {
    return none;
  }
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(build.get()),
                                                                 &OSSL_PARAM_free);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
      EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), &EVP_PKEY_CTX_free);
  // Filled by EVP_PKEY_fromdata; the Key returned below takes ownership and frees it.
  EVP_PKEY* key = nullptr;
  if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
      EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
    return none;
  }
  return Key(key, &EVP_PKEY_free);
}

// OpenSSL's default padding for an RSA key here is PKCS#1 v1.5, which with SHA-256 makes RS256.
// The comparison with 1 matters: a mismatch gives 0 and an error may give a negative number, which
// would count as true on its own.
bool SignatureHolds(EVP_PKEY* key, const std::string& input, const std::string& signature) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  return context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
         EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
}

struct Parts {
  std::string header;
  std::string payload;
  std::string signature;
  // The encoded header and payload with the dot between them, as they stood in the token. The
  // signature covers this text, not the decoded bytes.
  std::string signedInput;
};

// Accepts exactly two dots. For "aa.bb.cc" they stand at 2 and 5, so the payload is the 2
// characters from 3, the signature starts at 6 and the signed input is "aa.bb".
std::optional<Parts> Split(const std::string& token) {
  const auto first = token.find('.');
  const auto second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return std::nullopt;
  auto header = OAuthTokens::FromBase64Url(token.substr(0, first));
  auto payload = OAuthTokens::FromBase64Url(token.substr(first + 1, second - first - 1));
  auto signature = OAuthTokens::FromBase64Url(token.substr(second + 1));
  if (!header || !payload || !signature) return std::nullopt;
  return Parts{std::move(*header), std::move(*payload), std::move(*signature), token.substr(0, second)};
}

}  // namespace

std::string OAuthTokens::Base64Url(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus one for the terminating zero that
  // EVP_EncodeBlock writes: 16 bytes need 4 * 6 + 1 = 25. The resize below drops the zero again.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  while (!out.empty() && out.back() == '=') out.pop_back();
  // Swaps the two characters of standard base64 that have a meaning of their own in URLs.
  for (auto& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

std::optional<std::string> OAuthTokens::FromBase64Url(const std::string& text) {
  std::string standard = text;
  for (auto& c : standard) {
    if (c == '-') {
      c = '+';
    } else if (c == '_') {
      c = '/';
    } else if (!std::isalnum(static_cast<unsigned char>(c))) {
      // This also turns away '+', '/' and '=', so standard or padded base64 does not pass as
      // base64url.
      return std::nullopt;
    }
  }
  // Lengths of 2, 3 and 4 need 2, 1 and 0 signs of padding. A remainder of 1 would need 3, but a
  // single character holds 6 bits and cannot make a byte.
  const std::size_t padding = (4 - standard.size() % 4) % 4;
  if (padding == 3) return std::nullopt;
  standard.append(padding, '=');
  std::string out(standard.size() / 4 * 3, '\0');
  const int length =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(standard.data()), static_cast<int>(standard.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "TQ" is decoded as "TQ==", reports 3 bytes and
  // keeps 1, the letter M. "TR" gives the same byte but encodes back to "TQ", so the comparison
  // below refuses it.
  out.resize(static_cast<std::size_t>(length) - padding);
  // One spelling per value: unused low bits must be zero.
  if (Base64Url(out) != text) return std::nullopt;
  return out;
}

std::string OAuthTokens::RandomText(int bytes) {
  std::vector<unsigned char> buffer(static_cast<std::size_t>(bytes));
  // The result must be checked, since on failure the buffer does not hold usable random bytes.
  if (RAND_bytes(buffer.data(), bytes) != 1) throw engine::Error("The system gives no random bytes for the sign-in");
  return Base64Url(std::string(buffer.begin(), buffer.end()));
}

// Hashes the verifier's text, not the random bytes behind it, because the text is what the token
// request later sends. The 32-byte digest gives 43 characters.
std::string OAuthTokens::CodeChallenge(const std::string& verifier) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr);
  return Base64Url(std::string(reinterpret_cast<const char*>(digest), length));
}

std::optional<engine::Json> OAuthTokens::Claims(const std::string& token) {
  const auto parts = Split(token);
  if (!parts) return std::nullopt;
  auto claims = engine::Json::parse(parts->payload, nullptr, false);
  if (!claims.is_object()) return std::nullopt;
  return claims;
}

engine::Json OAuthTokens::Verify(const std::string& token, const engine::Json& jwks, const std::string& issuer,
                                 const std::string& audience, std::int64_t now) {
  const auto parts = Split(token);
  if (!parts) throw engine::Error("The ID token is not a signed JWT");
  const auto header = engine::Json::parse(parts->header, nullptr, false);
  // The algorithm is ours to choose, never the token's, so "none" or HS256 cannot slip in.
  if (!header.is_object() || Text(header, "alg") != "RS256")
    throw engine::Error("The ID token is not signed with RS256");
  const std::string keyId = Text(header, "kid");
  bool signatureHolds = false;
  if (jwks.is_object() && jwks.contains("keys") && jwks["keys"].is_array()) {
    for (const auto& jwk : jwks["keys"]) {
      // With a key id, keys under another id are skipped; without one, each RSA key in the set is
      // tried until one fits.
      if (!jwk.is_object() || (!keyId.empty() && Text(jwk, "kid") != keyId)) continue;
      const Key key = RsaKey(jwk);
      if (key && SignatureHolds(key.get(), parts->signedInput, parts->signature)) {
        signatureHolds = true;
        break;
      }
    }
  }
  if (!signatureHolds) throw engine::Error("The ID token's signature does not verify");
  // Parsed after the signature has held, so no decision rests on claims that nobody has vouched
  // for.
  auto claims = engine::Json::parse(parts->payload, nullptr, false);
  if (!claims.is_object()) throw engine::Error("The ID token's claims do not read");
  if (Text(claims, "iss") != issuer) throw engine::Error("The ID token is from another issuer: " + Text(claims, "iss"));
  const auto aud = claims.find("aud");
  // "aud" may be a single string or an array of them; in an array, one exact match is enough.
  const bool forUs =
      aud != claims.end() && ((aud->is_string() && *aud == audience) ||
                              (aud->is_array() && std::find(aud->begin(), aud->end(), audience) != aud->end()));
  if (!forUs) throw engine::Error("The ID token is meant for another audience");
  if (Text(claims, "sub").empty()) throw engine::Error("The ID token names no subject");
  const auto exp = claims.find("exp");
  // The limit itself is already too late and there is no leeway: with exp 1000 the token passes at
  // 999 and fails at 1000. A missing or non-integer exp ends in the same error.
  if (exp == claims.end() || !exp->is_number_integer() || exp->get<std::int64_t>() <= now) {
    throw engine::Error("The ID token has expired");
  }
  return claims;
}

// Whole seconds since 1970, the unit of "exp", so Verify can compare the two directly.
std::int64_t OAuthTokens::Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace platform
