#pragma once

#include <string>

#include "engine/core/task.h"

namespace app {

// The server side of the user record's copy as this floor sees it. The request
// layer above provides it once it keeps a signed-in user's ID token.
class ProfileServer {
 public:
  static inline ProfileServer* Instance = nullptr;

  // A signed-in user's token is kept, so a copy may go out.
  virtual bool HasToken() const = 0;
  // The user's profile address under profilesBase; an empty base means the
  // application server's own profiles address.
  virtual std::string ProfileUrl(const std::string& profilesBase, const std::string& innerUserId) const = 0;
  // Sends one copy with the token current at that moment; yields the server's
  // answer and fails with engine::Error.
  virtual engine::Task<std::string> Put(std::string url, std::string json) = 0;

 protected:
  ~ProfileServer() = default;
};

}  // namespace app
