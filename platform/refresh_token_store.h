#pragma once

#include <future>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Keeps the sign-in's secret (the provider and its refresh token) between runs, for one data
// folder: in the desktop's secret service (libsecret) when a session bus runs and the service
// answers, otherwise in a file of the data folder that only the user can read (0600), written
// to a temporary name and renamed. The secret never reaches the log.
class RefreshTokenStore {
 public:
  static constexpr const char* FileName = "signin.secret";

  // Tests turn the secret service off, so that a developer's keyring is never written.
  static inline bool useSecretService = true;
  // How long the secret service may take to answer before the file is taken instead.
  static constexpr int ServiceAnswerMs = 2000;

  // What a save on a thread of its own came to: why neither place took the secret (empty when one
  // did), and the lines Save would have logged, for the caller's thread to log.
  struct SaveOutcome {
    std::string error;
    std::vector<std::string> notes;
  };

  // What a load on a thread of its own came to: the secret, none when neither place holds one; why
  // it could not be read; the lines Load would have logged.
  struct LoadOutcome {
    std::optional<std::string> secret;
    std::string error;
    std::vector<std::string> notes;
  };

  // Throws engine::Error when neither place takes it.
  static void Save(const std::string& dataFolder, const std::string& secret);
  // Save on a thread of its own (or at once when no thread is to be had), so a caller's frames go
  // on while the secret service answers or the file reaches the disk.
  static std::future<SaveOutcome> SaveAside(const std::string& dataFolder, const std::string& secret);
  static std::optional<std::string> Load(const std::string& dataFolder);
  // Load on a thread of its own, so a start's frames go on while the secret service answers (or
  // fails to, within its time-out).
  static std::future<LoadOutcome> LoadAside(const std::string& dataFolder);
  // Removes it from both places.
  static void Forget(const std::string& dataFolder);
  static std::future<SaveOutcome> ForgetAside(const std::string& dataFolder);
  // Where the last Save put it: "secret service" or "file".
  static std::string LastPlace();
};

}  // namespace platform
