/*
 * Hashes the bytes with one OpenSSL call and spells the digest as text, throwing Error if the call
 * fails.
 */
#include "engine/util/md5.h"

#include <openssl/evp.h>

#include "engine/core/error.h"

namespace engine {

std::string Md5Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw Error("MD5 digest failed");
  }
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first, so the byte 0x0a becomes "0a", leading zero kept.
    out += Hex[digest[i] >> 4];
    out += Hex[digest[i] & 0x0f];
  }
  return out;
}

}  // namespace engine
