#pragma once

#include <string>
#include <vector>

namespace platform {

// Runtime permissions of the phone. A desktop has no system dialog, so the
// requests are recorded and the user's answers come from Grant and Deny; a
// request never blocks and never answers by itself, as on a phone.
class Permissions {
 public:
  static bool HasUserAuthorizedPermission(const std::string& permission);
  // Shows the system's question and returns at once; the answer comes later.
  static void RequestUserPermission(const std::string& permission);

  // The simulated user's answers.
  static void Grant(const std::string& permission);
  static void Deny(const std::string& permission);

  // Every request made in this run, in order.
  static const std::vector<std::string>& Requests();
  // Forgets requests and grants, as a fresh installation.
  static void Reset();
};

}  // namespace platform
