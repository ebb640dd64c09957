#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// MD5 digests as 32 lower-case hexadecimal characters.
class EasyMD5 {
 public:
  // Of the text's UTF-8 bytes; none when hashing fails.
  static std::optional<std::string> Hash(std::string_view data);
  static std::optional<std::string> GetMd5Hash(std::string_view bytes) { return Hash(bytes); }
  // Whether the data's digest equals the given one, ignoring case.
  static bool Verify(std::string_view data, std::string_view hash);
  static bool VerifyMd5Hash(std::string_view bytes, std::string_view hash) { return Verify(bytes, hash); }
};

}  // namespace app
