#pragma once

#include <string>
#include <vector>

#include "engine/core/static_event.h"

namespace platform {

enum class PermissionState { NotAsked, Asked, Granted, Denied };

// Runtime permissions of the phone. Only Android asks at run time: there a
// permission starts not asked, a request shows the system's question and
// returns at once, and the answer comes later from Grant or Deny (the
// simulated user, or the driver's "permission" command). A desktop or iOS
// grants at once.
class Permissions {
 public:
  // Raised with the permission and whether it was granted, whenever the user answers.
  static inline engine::Event<std::string, bool> OnAnswered;

  static PermissionState State(const std::string& permission);
  static bool HasUserAuthorizedPermission(const std::string& permission);
  // Shows the system's question and returns at once; the answer comes later.
  static void RequestUserPermission(const std::string& permission);

  // The user's answers.
  static void Grant(const std::string& permission);
  static void Deny(const std::string& permission);

  // Every request made in this run, in order.
  static const std::vector<std::string>& Requests();
  // Forgets requests and answers, as a fresh installation.
  static void Reset();

  // "not asked", "asked", "granted" or "denied".
  static std::string StateName(PermissionState state);
};

}  // namespace platform
