/*
 * Keeps the answers to permission questions and the list of requests in one record for the
 * process. RequestUserPermission notes the request and, on Android, leaves it as asked until Grant
 * or Deny arrives; elsewhere it answers at once. Answers go through one function that stores, logs
 * and then raises the event.
 */
#include "platform/permissions.h"

#include <map>

#include "engine/core/log.h"
#include "platform/native_player.h"

namespace platform {
namespace {

struct Record {
  std::map<std::string, PermissionState> states;
  std::vector<std::string> requests;
};

Record& PermissionRecord() {
  static Record record;
  return record;
}

bool AsksAtRunTime() { return CurrentPlatform() == RuntimePlatform::Android; }

void Answer(const std::string& permission, bool granted) {
  // Stored before the event is raised, so a handler that asks for State sees the new answer.
  PermissionRecord().states[permission] = granted ? PermissionState::Granted : PermissionState::Denied;
  engine::Log::Info("Permission " + std::string(granted ? "granted: " : "denied: ") + permission);
  Permissions::OnAnswered.Invoke(permission, granted);
}

}  // namespace

PermissionState Permissions::State(const std::string& permission) {
  const auto& states = PermissionRecord().states;
  const auto found = states.find(permission);
  if (found != states.end()) return found->second;
  // Without an entry the platform decides, so a desktop reports granted before anything was
  // requested.
  return AsksAtRunTime() ? PermissionState::NotAsked : PermissionState::Granted;
}

bool Permissions::HasUserAuthorizedPermission(const std::string& permission) {
  return State(permission) == PermissionState::Granted;
}

void Permissions::RequestUserPermission(const std::string& permission) {
  PermissionRecord().requests.push_back(permission);
  engine::Log::Info("Permission requested: " + permission);
  // Already granted: the request stays on the list, but OnAnswered is not raised.
  if (State(permission) == PermissionState::Granted) return;
  // Off Android this point is reached after a Deny, which the new request overrides with a grant.
  if (!AsksAtRunTime()) {
    Answer(permission, true);
    return;
  }
  PermissionRecord().states[permission] = PermissionState::Asked;
}

void Permissions::Grant(const std::string& permission) { Answer(permission, true); }

void Permissions::Deny(const std::string& permission) { Answer(permission, false); }

// A reference to the live list: later requests lengthen it and Reset empties it.
const std::vector<std::string>& Permissions::Requests() { return PermissionRecord().requests; }

void Permissions::Reset() { PermissionRecord() = Record{}; }

std::string Permissions::StateName(PermissionState state) {
  switch (state) {
    case PermissionState::NotAsked: return "not asked";
    case PermissionState::Asked: return "asked";
    case PermissionState::Granted: return "granted";
    case PermissionState::Denied: return "denied";
  }
  return "not asked";
}

}  // namespace platform
