#pragma once

#include <string>

namespace app {

// Who the requests speak for: the signed-in user's id, or the device id.
class UserIdentity {
 public:
  // The MD5 digest of the device's unique identifier (the identifier itself
  // when no digest comes out).
  static std::string GetUniqDeviceId();
  // The signed-in user's id once the user record carries one; the device id until then.
  static std::string GetProfileIdOrIfNotDeviceId();
};

}  // namespace app
