/*
 * Wraps the engine's MD5 so that a failure becomes an empty optional, and compares digests on top
 * of that.
 */
#include "app/net/easy_md5.h"

#include <cctype>

#include "engine/util/md5.h"

namespace app {

std::optional<std::string> EasyMD5::Hash(std::string_view data) {
  try {
    return engine::Md5Hex(data);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool EasyMD5::Verify(std::string_view data, std::string_view hash) {
  auto digest = Hash(data);
  // Equal sizes keep the index below within the digest. Only the given hash is lowered, as the
  // digest is lower-case already.
  if (!digest || digest->size() != hash.size()) return false;
  for (std::size_t i = 0; i < hash.size(); ++i) {
    if ((*digest)[i] != std::tolower(static_cast<unsigned char>(hash[i]))) return false;
  }
  return true;
}

}  // namespace app
