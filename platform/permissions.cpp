#include "platform/permissions.h"

#include <algorithm>

#include "engine/core/log.h"

namespace platform {
namespace {

struct State {
  std::vector<std::string> granted;
  std::vector<std::string> requests;
};

State& Current() {
  static State state;
  return state;
}

}  // namespace

bool Permissions::HasUserAuthorizedPermission(const std::string& permission) {
  const auto& granted = Current().granted;
  return std::find(granted.begin(), granted.end(), permission) != granted.end();
}

void Permissions::RequestUserPermission(const std::string& permission) {
  Current().requests.push_back(permission);
  engine::Log::Info("Permission requested: " + permission);
}

void Permissions::Grant(const std::string& permission) {
  if (!HasUserAuthorizedPermission(permission)) Current().granted.push_back(permission);
}

void Permissions::Deny(const std::string& permission) { std::erase(Current().granted, permission); }

const std::vector<std::string>& Permissions::Requests() { return Current().requests; }

void Permissions::Reset() { Current() = State{}; }

}  // namespace platform
