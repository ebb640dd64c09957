#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  // CheckGender found no gender; the panel manager shows the gender panel.
  static inline engine::Event<> OnGenderPanelRequest;

  // The profiles address the user's id is appended to; empty means the
  // application server's "/api/profiles/".
  static inline std::string profilesBaseUrl;

  void Initiate();
  // Writes the whole record on the device and, when asked and signed in,
  // sends it to the server. A failed device write is logged; false then.
  bool SaveUserData(bool saveToServer);
  // Runs `changes` with the saves they ask for held back, then saves once
  // (copied to the server when any of them asked so): a change that several
  // parts of the record answer for is written once, not once per part.
  void SaveOnce(const std::function<void()>& changes);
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
  // A field of the wrong type reads as its default, with an error line
  // naming it; the rest of the record is kept. Throws when the text does not
  // parse or is not an object.
  static AppUserSettings ReadRecord(const std::string& text, const std::string& whose, bool& defaulted);
  // A text that does not read whole is kept under the backup key, so nothing
  // the user had is overwritten unseen; a text that does not parse at all
  // gives way to a new record.
  static AppUserSettings ParseOrBackup(const std::string& text);
  // Moves data of earlier versions into the record; returns the removals of
  // the old copies, to run once the record is stored.
  std::vector<std::function<void()>> Migrate();

  std::shared_ptr<ServerCopyQueue> serverCopyQueue = std::make_shared<ServerCopyQueue>();
  // Inside SaveOnce: how deep, and the saves held back.
  int heldSaves = 0;
  bool saveHeld = false;
  bool serverCopyHeld = false;
};

}  // namespace app
