#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/state/app_user_settings.h"
#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "engine/core/static_event.h"
#include "engine/core/task.h"

namespace app {

// Owns the current user record: loads and migrates it at creation, writes it
// on every change and, for a signed-in user, copies it to the server. One
// object, created in the start scene, that outlives scene changes.
class AppUserSettingsManager : public engine::Component, public engine::SingleInstance<AppUserSettingsManager> {
 public:
  AppUserSettings data;
  SettingsProperties& settings() { return data.settings; }

  // true after sign-in, false after sign-out.
  static inline engine::Event<bool> OnUserAuthStatusChanged;
  // Raised by the sign-in panel after a successful sign-in.
  static inline engine::Event<> OnAuthSuccess;
  // The server's answer to each copy sent, in order; nothing else reads it.
  static inline engine::Event<std::string> OnServerCopyAnswered;

  // The profiles address the user's id is appended to; empty means the
  // application server's "/api/profiles/".
  static inline std::string profilesBaseUrl;

  void Initiate();
  void SaveUserData(bool saveToServer);
  // False, with the record unchanged, when the server's text cannot be read.
  bool Login(const std::string& userSettingsFromServer);
  void Logout();

  static std::optional<std::string> GetGender();
  std::optional<std::string> GetGenderFromPolling() const;
  static void CheckGender();

  // Ends when no copy is in flight or waiting.
  engine::Task<> ServerCopiesSent();

  // The "Authorization" value is taken when the copy goes out, so a token
  // renewed meanwhile is the one sent.
  struct ServerCopy {
    std::string url;
    std::string json;
  };
  // Copies go out one at a time; a newer save replaces the waiting copy, so
  // a slow older copy never lands after a newer one.
  struct ServerCopyQueue {
    bool inFlight = false;
    std::optional<ServerCopy> waiting;
    engine::Task<> sender;
  };

 protected:
  void Awake() override;

 private:
  // A text that does not parse is kept under the backup key, so nothing the
  // user had is overwritten unseen; a new record is used instead.
  static AppUserSettings ParseOrBackup(const std::string& text);
  bool Migrate();

  std::shared_ptr<ServerCopyQueue> queue_ = std::make_shared<ServerCopyQueue>();
};

}  // namespace app
