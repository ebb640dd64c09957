/*
 * Makes an RSA key pair per object and uses it to sign claims into compact JWTs and to check such
 * tokens again. Sign joins the Base64url forms of header and claims with a dot and signs that
 * text; Verify splits a token at its dots, decodes the parts strictly, checks the signature over
 * the same text and only then reads the claims. Jwk gives out the public half of the key. A bad
 * token gives an empty result, while a failure to make, read or sign with the key throws.
 */
#include "identity_keys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/rsa.h>

#include <cctype>
#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

namespace server {

std::string IdentityKeys::Base64Url(const std::string& bytes) {
  // EVP_EncodeBlock writes 4 characters for each 3 bytes begun, plus a closing zero. For 2 bytes
  // that is room for 5: it returns 4, and dropping the one = leaves 3.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  while (!out.empty() && out.back() == '=') {
    out.pop_back();
  }
  for (auto& c : out) {
    c = c == '+' ? '-' : c == '/' ? '_' : c;
  }
  return out;
}

namespace {

std::optional<std::string> FromBase64Url(std::string text) {
  const std::string original = text;
  for (auto& c : text) {
    if (c == '-') {
      c = '+';
    } else if (c == '_') {
      c = '/';
    } else if (!std::isalnum(static_cast<unsigned char>(c))) {
      return std::nullopt;  // padding and other characters have no place in a JWT
    }
  }
  // 43 characters need 1 more to fill a group of four. A remainder of 1 would need 3, and no
  // number of bytes encodes to such a length.
  const std::size_t padding = (4 - text.size() % 4) % 4;
  if (padding == 3) {
    return std::nullopt;
  }
  text.append(padding, '=');
  std::string out(text.size() / 4 * 3, '\0');
  const int length =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (length < 0) {
    return std::nullopt;
  }
  // EVP_DecodeBlock counts the padding as zero bytes, so they are cut off here.
  out.resize(static_cast<std::size_t>(length) - padding);
  // Unused low bits must be zero, so that each token has one spelling only.
  if (IdentityKeys::Base64Url(out) != original) {
    return std::nullopt;
  }
  return out;
}

std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> GenerateKey() {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  if (!key) {
    throw std::runtime_error("cannot generate the identity key pair");
  }
  return {key, &EVP_PKEY_free};
}

// A missing claim and one that is not a string both read as empty, so an aud given as an array
// does not throw.
std::string StringClaim(const nlohmann::json& claims, const char* name) {
  const auto found = claims.find(name);
  return found != claims.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The key id stays empty here, so Sign leaves kid out of the header.
IdentityKeys::IdentityKeys() : key(GenerateKey()) {}

IdentityKeys::IdentityKeys(std::string issuer, std::string audience, std::string keyId)
    : key(GenerateKey()), issuer(std::move(issuer)), audience(std::move(audience)), keyId(std::move(keyId)) {}

nlohmann::json IdentityKeys::Jwk() const {
  const auto number = [this](const char* name) {
    // Starting from null makes OpenSSL allocate the number, which is why it is freed below.
    BIGNUM* value = nullptr;
    if (EVP_PKEY_get_bn_param(key.get(), name, &value) != 1) {
      throw std::runtime_error("cannot read the identity key");
    }
    // BN_num_bytes counts no leading zero bytes, as a JWK number needs: 65537 becomes the bytes 1,
    // 0, 1 and then AQAB.
    std::string bytes(static_cast<std::size_t>(BN_num_bytes(value)), '\0');
    BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(value);
    return Base64Url(bytes);
  };
  return {{"kty", "RSA"}, {"use", "sig"}, {"alg", "RS256"}, {"kid", keyId}, {"n", number("n")}, {"e", number("e")}};
}

std::string IdentityKeys::Sign(const nlohmann::json& claims) const {
  nlohmann::json header = {{"alg", "RS256"}, {"typ", "JWT"}};
  if (!keyId.empty()) {
    header["kid"] = keyId;
  }
  const std::string input = Base64Url(header.dump()) + "." + Base64Url(claims.dump());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::size_t length = 0;
  // The call without a buffer only asks for the largest signature size; the second call signs and
  // sets the real length.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(input.data()),
                     input.size()) != 1) {
    throw std::runtime_error("cannot sign the identity token");
  }
  std::string signature(length, '\0');
  if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1) {
    throw std::runtime_error("cannot sign the identity token");
  }
  signature.resize(length);
  return input + "." + Base64Url(signature);
}

std::optional<nlohmann::json> IdentityKeys::Verify(const std::string& token) const {
  const auto firstDot = token.find('.');
  const auto secondDot = firstDot == std::string::npos ? firstDot : token.find('.', firstDot + 1);
  if (secondDot == std::string::npos || token.find('.', secondDot + 1) != std::string::npos) {
    return std::nullopt;
  }
  const auto header = FromBase64Url(token.substr(0, firstDot));
  const auto payload = FromBase64Url(token.substr(firstDot + 1, secondDot - firstDot - 1));
  const auto signature = FromBase64Url(token.substr(secondDot + 1));
  if (!header || !payload || !signature) {
    return std::nullopt;
  }
  // The algorithm is fixed here, never taken from the token, so "none" cannot slip through.
  const auto headerJson = nlohmann::json::parse(*header, nullptr, false);
  // With exceptions off, malformed JSON gives a discarded value, which is_object refuses.
  if (!headerJson.is_object() || StringClaim(headerJson, "alg") != "RS256") {
    return std::nullopt;
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The signature covers the text as received, so header and payload are not encoded anew.
  const std::string input = token.substr(0, secondDot);
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                       reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1) {
    return std::nullopt;
  }
  auto claims = nlohmann::json::parse(*payload, nullptr, false);
  // The type check comes before get, which would throw on a string. A token whose exp equals the
  // current second has already expired.
  if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer() ||
      claims["exp"].get<std::int64_t>() <= Now() || StringClaim(claims, "iss") != issuer ||
      StringClaim(claims, "aud") != audience || StringClaim(claims, "sub").empty()) {
    return std::nullopt;
  }
  return claims;
}

}  // namespace server
