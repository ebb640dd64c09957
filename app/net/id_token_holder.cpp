#include "app/net/id_token_holder.h"

#include <utility>

namespace app {
namespace {

std::string& Kept() {
  static std::string token;
  return token;
}

}  // namespace

void IdTokenHolder::Keep(std::string idToken) { Kept() = std::move(idToken); }

void IdTokenHolder::Forget() { Kept().clear(); }

bool IdTokenHolder::HasToken() { return !Kept().empty(); }

engine::Task<std::string> IdTokenHolder::Authorization() {
  if (renewIfExpired) co_await renewIfExpired();
  co_return HasToken() ? "Bearer " + Kept() : std::string();
}

}  // namespace app
