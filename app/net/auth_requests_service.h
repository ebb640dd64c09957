#pragma once

#include <optional>
#include <string>

#include "app/state/app_user_settings.h"
#include "engine/core/task.h"

namespace app {

enum class SignInType { Apple = 0, Google = 1 };

// The profile requests of a sign-in: find the user's profile on the server
// or create it from what the user has built up on this device. Each carries
// the signed-in user's ID token (IdTokenHolder).
class AuthRequestsService {
 public:
  // The current user record; a new one when no manager exists.
  static const AppUserSettings& Profile();

  // The profile of the federated user as JSON; none on any failure (no such
  // profile yet, no connection), which is not logged: it leads to Register.
  static engine::Task<std::optional<std::string>> Login(std::string id);
  // Creates the profile from the current record and yields the server's
  // copy; a failure is logged and yields none.
  static engine::Task<std::optional<std::string>> Register(SignInType type, std::string id, std::string name,
                                                           std::string email);
  // Login, then Register when that yields nothing; the first non-empty answer
  // becomes the current record (AppUserSettingsManager::Login). False when
  // neither answered and the record stays as it was.
  static engine::Task<bool> LoginOrRegister(SignInType type, std::string id, std::string name, std::string email);

  // The new profile Register sends.
  static AppUserSettings NewProfile(SignInType type, const std::string& id, const std::string& name,
                                    const std::string& email);
};

}  // namespace app
