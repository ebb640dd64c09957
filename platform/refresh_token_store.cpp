#include "platform/refresh_token_store.h"

#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/session_bus.h"

namespace platform {
namespace {

// A save on a thread of its own gathers its lines here instead of logging them itself.
thread_local std::vector<std::string>* notesOfThisThread = nullptr;

void Note(std::string line) {
  if (notesOfThisThread) {
    notesOfThisThread->push_back(std::move(line));
    return;
  }
  engine::Log::Info(line);
}

const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "app.orvessa.SignIn",
      SECRET_SCHEMA_NONE,
      {{"data-folder", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// Only a bus that already runs: asking for one would start a bus of our own for the session. The
// secret service's own calls wait 25 s each for a name whose owner does not answer (a stopped or
// hung daemon), so a ping with a short time-out decides first, and the file is taken at once.
bool SecretServiceReachable() {
  if (!RefreshTokenStore::useSecretService || !SessionBusAddressGiven()) return false;
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection) {
    Note(std::string("The session bus does not answer (") + error->message +
         "): the sign-in is kept in the data folder");
    g_error_free(error);
    return false;
  }
  // GIO's shared connection ends the process when the bus goes away; a desktop restarting its
  // session bus must not take the application with it.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.DBus.Peer", "Ping", nullptr,
      nullptr, G_DBUS_CALL_FLAGS_NONE, RefreshTokenStore::ServiceAnswerMs, nullptr, &error);
  g_object_unref(connection);
  if (!reply) {
    Note(std::string("No secret service answers (") + error->message + "): the sign-in is kept in the data folder");
    g_error_free(error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

// The service's key for a data folder: the same folder however it was named (relative to another
// working folder, with a trailing slash), and two folders never one key.
std::string FolderKey(const std::string& dataFolder) {
  std::error_code failed;
  std::filesystem::path path = std::filesystem::absolute(dataFolder, failed);
  if (failed) path = dataFolder;
  std::string key = path.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// Written by a save on another thread, read by tests.
std::mutex placeMutex;
std::string place;

void SetPlace(std::string where) {
  std::lock_guard lock(placeMutex);
  place = std::move(where);
}

std::string FilePath(const std::string& dataFolder) {
  return engine::JoinPath(dataFolder, RefreshTokenStore::FileName);
}

void WritePrivateFile(const std::string& path, const std::string& data) {
  engine::TemporaryFile tmp = engine::CreateTemporaryFileBeside(path);
  const auto fail = [&](int err) {
    ::close(tmp.fd);
    ::unlink(tmp.path.c_str());
    throw engine::Error("cannot write " + path + ": " + std::strerror(err));
  };
  if (::fchmod(tmp.fd, 0600) != 0) fail(errno);
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(tmp.fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(tmp.fd) != 0) fail(errno);
  ::close(tmp.fd);
  if (::rename(tmp.path.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.path.c_str());
    throw engine::Error("cannot write " + path + ": " + std::strerror(err));
  }
}

}  // namespace

void RefreshTokenStore::Save(const std::string& dataFolder, const std::string& secret) {
  if (SecretServiceReachable()) {
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Orvessa sign-in", secret.c_str(), nullptr,
                                   &error, "data-folder", FolderKey(dataFolder).c_str(), nullptr);
    if (stored) {
      // One place only: a copy left in the file would outlive a sign-out done elsewhere.
      engine::RemoveFile(FilePath(dataFolder));
      SetPlace("secret service");
      return;
    }
    Note(std::string("The secret service does not keep the sign-in (") + (error ? error->message : "no answer") +
         "): it goes to the data folder");
    if (error) g_error_free(error);
  }
  WritePrivateFile(FilePath(dataFolder), secret);
  SetPlace("file");
}

std::optional<std::string> RefreshTokenStore::Load(const std::string& dataFolder) {
  if (SecretServiceReachable()) {
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(Schema(), nullptr, &error, "data-folder", FolderKey(dataFolder).c_str(), nullptr);
    if (error) g_error_free(error);
    if (found) {
      std::string secret = found;
      secret_password_free(found);
      return secret;
    }
  }
  auto secret = engine::TryReadFile(FilePath(dataFolder));
  if (secret && secret->empty()) return std::nullopt;
  return secret;
}

void RefreshTokenStore::Forget(const std::string& dataFolder) {
  if (SecretServiceReachable()) {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "data-folder", FolderKey(dataFolder).c_str(), nullptr);
    if (error) g_error_free(error);
  }
  engine::RemoveFile(FilePath(dataFolder));
}

namespace {

// Runs `work` on a thread of its own (on this one when no thread is to be had, or none is wanted):
// the lines it would have logged go into the outcome's notes, and its failure into the outcome's error.
template <class Outcome, class Work>
std::future<Outcome> Aside(Work work, bool ownThread = true) {
  const auto run = [](Work w) {
    Outcome outcome;
    notesOfThisThread = &outcome.notes;
    try {
      w(outcome);
    } catch (const std::exception& e) {
      outcome.error = e.what();
    }
    notesOfThisThread = nullptr;
    return outcome;
  };
  if (ownThread) {
    try {
      return std::async(std::launch::async, run, work);
    } catch (const std::system_error&) {
      // No thread to be had: this one does the work.
    }
  }
  std::promise<Outcome> done;
  done.set_value(run(std::move(work)));
  return done.get_future();
}

}  // namespace

std::future<RefreshTokenStore::SaveOutcome> RefreshTokenStore::SaveAside(const std::string& dataFolder,
                                                                         const std::string& secret) {
  return Aside<SaveOutcome>([dataFolder, secret](SaveOutcome&) { Save(dataFolder, secret); });
}

std::future<RefreshTokenStore::LoadOutcome> RefreshTokenStore::LoadAside(const std::string& dataFolder) {
  // Without a secret service to ask it is one read of a small file: no thread for that.
  return Aside<LoadOutcome>([dataFolder](LoadOutcome& outcome) { outcome.secret = Load(dataFolder); },
                            useSecretService && SessionBusAddressGiven());
}

std::future<RefreshTokenStore::SaveOutcome> RefreshTokenStore::ForgetAside(const std::string& dataFolder) {
  // Without a secret service to ask it is the removal of one file, done at once.
  return Aside<SaveOutcome>([dataFolder](SaveOutcome&) { Forget(dataFolder); },
                            useSecretService && SessionBusAddressGiven());
}

std::string RefreshTokenStore::LastPlace() {
  std::lock_guard lock(placeMutex);
  return place;
}

}  // namespace platform
