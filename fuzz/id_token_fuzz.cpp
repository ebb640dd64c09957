// The ID token check refuses whatever it did not sign as it signed it. The first byte picks
// what the rest is:
//   0  a token as a client would send it: it must be refused (the fuzzer cannot sign);
//   1  claims (JSON) that are signed and checked: only claims that hold may come back, unchanged;
//   2  an edit of a valid token (offset, then the bytes written there): any change is refused.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "identity_keys.h"

namespace {

void Fail(const char* what, const std::string& token) {
  std::fprintf(stderr, "%s: %s\n", what, token.c_str());
  std::abort();
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct Fixture {
  server::IdentityKeys keys;
  std::string token = keys.Sign({{"iss", server::IdentityKeys::Issuer},
                                 {"aud", server::IdentityKeys::Audience},
                                 {"sub", "1000000000000000000001"},
                                 {"provider", "google"},
                                 {"exp", Now() + 24 * 3600}});
};

bool StringClaimHolds(const nlohmann::json& claims, const char* name, const char* expected) {
  const auto found = claims.find(name);
  return found != claims.end() && found->is_string() && !found->get<std::string>().empty() &&
         (expected == nullptr || found->get<std::string>() == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Fixture fixture;
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      if (fixture.keys.Verify(rest)) Fail("an unsigned token was accepted", rest);
      break;
    case 1: {
      const auto claims = nlohmann::json::parse(rest, nullptr, false);
      if (claims.is_discarded()) return 0;
      const std::string token = fixture.keys.Sign(claims);
      const auto verified = fixture.keys.Verify(token);
      if (!verified) return 0;
      if (*verified != claims) Fail("the claims came back changed", token);
      const auto exp = claims.find("exp");
      if (!StringClaimHolds(claims, "iss", server::IdentityKeys::Issuer) ||
          !StringClaimHolds(claims, "aud", server::IdentityKeys::Audience) ||
          !StringClaimHolds(claims, "sub", nullptr) || exp == claims.end() || !exp->is_number_integer() ||
          exp->get<std::int64_t>() <= Now()) {
        Fail("claims that do not hold were accepted", token);
      }
      break;
    }
    case 2: {
      if (rest.size() < 2) return 0;
      std::string token = fixture.token;
      const std::size_t offset = static_cast<unsigned char>(rest[0]) * 256u + static_cast<unsigned char>(rest[1]);
      const std::string patch = rest.substr(2);
      if (offset > token.size()) return 0;
      token.replace(offset, patch.size(), patch);
      if (token != fixture.token && fixture.keys.Verify(token)) Fail("an edited token was accepted", token);
      break;
    }
  }
  return 0;
}
