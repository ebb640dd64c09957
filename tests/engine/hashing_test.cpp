/*
 * Checks the MD5 helper against known digests and the GUID maker against its textual form. The
 * digest tests compare lower-case hex for fixed inputs, while the GUID test draws many values and
 * looks at both shape and uniqueness.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/util/guid.h"
#include "engine/util/md5.h"

namespace {

TEST(Md5Hex, MatchesTheRfc1321TestSuite) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [input, digest] : cases) EXPECT_EQ(engine::Md5Hex(input), digest) << '"' << input << '"';
}

TEST(Md5Hex, HashesEmbeddedNulBytes) {
  using namespace std::string_literals;
  // The s suffix keeps the length of one; a plain literal would convert to an empty string and
  // hash as that.
  EXPECT_EQ(engine::Md5Hex("\0"s), "93b885adfe0da089cdf634904fd59f71");
}

TEST(NewGuid, IsARandomVersion4GuidInLowerCase) {
  // The fixed 4 is the version digit, and 8, 9, a or b is the variant digit.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string guid = engine::NewGuid();
    EXPECT_TRUE(std::regex_match(guid, form)) << guid;
    seen.insert(guid);
  }
  // The set drops duplicates, so a single repeat would leave fewer than 100.
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
