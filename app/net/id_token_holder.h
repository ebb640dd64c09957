#pragma once

#include <functional>
#include <string>

#include "engine/core/task.h"

namespace app {

// The identity provider's ID token of the signed-in user, which the profile
// requests carry as "Authorization: Bearer <token>". The sign-in layer keeps
// it here after a sign-in (and again after restoring one at start); sign-out
// forgets it. It lives in memory only, never in the store.
class IdTokenHolder {
 public:
  static void Keep(std::string idToken);
  // A session restored at start: no token yet, but the renewal gets one before the first
  // profile request, so the record's copies are sent meanwhile too.
  static void ExpectRenewal();
  static void Forget();
  // A token is kept, or expected from the renewal.
  static bool HasToken();
  // The token kept, before any renewal; empty while none.
  static const std::string& Current();

  // Renewal belongs to the sign-in layer: when set, it is awaited before
  // every profile request and keeps a fresh token here when the one kept has
  // expired. A failure of it fails that request.
  static inline std::function<engine::Task<>()> renewIfExpired;

  // The "Authorization" value for a profile request, after renewal; empty
  // while no token is kept.
  static engine::Task<std::string> Authorization();
};

}  // namespace app
