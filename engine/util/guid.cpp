/*
 * Turns 16 random bytes into GUID text, throwing if the generator fails.
 */
#include "engine/util/guid.h"

#include <openssl/rand.h>

#include "engine/core/error.h"

namespace engine {

std::string NewGuid() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw Error("no random bytes for a GUID");
  // Keeps the low four bits and fixes the high ones: 0xab becomes 0x4b.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Gives groups of 8-4-4-4-12 digits, 36 characters with the dashes.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += Hex[bytes[i] >> 4];
    out += Hex[bytes[i] & 0x0f];
  }
  return out;
}

}  // namespace engine
