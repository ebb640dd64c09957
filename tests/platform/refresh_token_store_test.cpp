// The kept sign-in in a real secret service: a session bus of the test's own and gnome-keyring on it,
// unlocked with a password of the test's, keeping its keyrings inside the test's folder.
#include "platform/refresh_token_store.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/files/files.h"
#include "support/private_session_bus.h"

namespace {

namespace fs = std::filesystem;
using platform::RefreshTokenStore;

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return std::nullopt;
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGCONT);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

class RefreshTokenStoreTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "orvessa-secret-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    bus_ = std::make_unique<testsupport::PrivateSessionBus>(root_);
    busAddress_ = bus_->Address();
  }
  static void TearDownTestSuite() {
    secret_service_disconnect();
    bus_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void SetUp() override {
    if (busAddress_.empty()) GTEST_SKIP() << "dbus-daemon is not installed: no session bus to test on";
    RefreshTokenStore::useSecretService = true;
    first = root_ / "first";
    second = root_ / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    engine::Log::TakeRecent();
  }
  void TearDown() override {
    // A later test's keyring is a new service: libsecret's session with this one ends here.
    secret_service_disconnect();
    Stop(keyringPid);
    RefreshTokenStore::useSecretService = false;
    std::error_code ignored;
    fs::remove_all(first, ignored);
    fs::remove_all(second, ignored);
    fs::remove_all(root_ / "keyring", ignored);
  }

  // gnome-keyring on the test's bus, its login keyring made and unlocked with a password given on
  // its standard input, as a desktop's login does; false when the program is not installed.
  bool StartKeyring() {
    const auto program = FindProgram("gnome-keyring-daemon");
    if (!program) return false;
    const fs::path home = root_ / "keyring";
    fs::create_directories(home / "data");
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=" + busAddress_, "HOME=" + home.string(),
                                    "XDG_DATA_HOME=" + (home / "data").string(),
                                    "XDG_RUNTIME_DIR=" + (home / "run").string(), "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int in[2];
    EXPECT_EQ(::pipe(in), 0);
    keyringPid = ::fork();
    if (keyringPid == 0) {
      ::dup2(in[0], 0);
      ::close(in[1]);
      const char* argv[] = {"gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock", nullptr};
      ::execve(program->c_str(), const_cast<char**>(argv), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    constexpr std::string_view password = "orvessa-test-login";
    EXPECT_EQ(::write(in[1], password.data(), password.size()), static_cast<ssize_t>(password.size()));
    ::close(in[1]);
    return WaitForService();
  }

  // Until the keyring owns its name on the bus (it starts in a fraction of a second, more when
  // the machine is loaded).
  static bool WaitForService() {
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!connection) return false;
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    bool owned = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!owned && std::chrono::steady_clock::now() < until) {
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
          g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
          nullptr);
      if (reply) {
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        g_variant_unref(reply);
        owned = has;
      }
      if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    g_object_unref(connection);
    return owned;
  }

  // Every file under the test's folder, the keyring's own files among them, that holds `text`.
  static std::vector<std::string> FilesHolding(const std::string& text) {
    std::vector<std::string> holding;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (data.find(text) != std::string::npos) holding.push_back(entry.path().string());
    }
    return holding;
  }

  static bool LogHolds(const std::string& text) {
    for (const auto& line : engine::Log::TakeRecent())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  static inline fs::path root_;
  static inline std::unique_ptr<testsupport::PrivateSessionBus> bus_;
  static inline std::string busAddress_;
  fs::path first, second;
  pid_t keyringPid = -1;
};

TEST_F(RefreshTokenStoreTest, TheKeyringKeepsEachFoldersSignInApartAndForgetsItWithNoFileHoldingIt) {
  if (!StartKeyring()) GTEST_SKIP() << "gnome-keyring-daemon is not installed: no secret service to test with";
  const std::string a = R"({"provider":"google","refresh_token":"rt-first-4f9c2a"})";
  const std::string b = R"({"provider":"apple","refresh_token":"rt-second-81d7e3"})";

  // Each folder is one key however it is named: relative to the working folder, with a trailing
  // slash; a folder of the same relative name elsewhere is another.
  const fs::path savedCwd = fs::current_path();
  fs::current_path(root_);
  RefreshTokenStore::Save("first", a);
  EXPECT_EQ(RefreshTokenStore::LastPlace(), "secret service");
  RefreshTokenStore::Save(second, b);
  EXPECT_EQ(RefreshTokenStore::LastPlace(), "secret service");
  EXPECT_EQ(RefreshTokenStore::Load(first), a);
  EXPECT_EQ(RefreshTokenStore::Load("./first/"), a) << "with a trailing slash";
  EXPECT_EQ(RefreshTokenStore::Load(second), b);
  fs::current_path(second);
  fs::create_directories("first");
  EXPECT_EQ(RefreshTokenStore::Load("first"), std::nullopt) << "another folder named first";
  fs::current_path(savedCwd);

  for (const auto& token : {"rt-first-4f9c2a", "rt-second-81d7e3"}) {
    EXPECT_EQ(FilesHolding(token), std::vector<std::string>{}) << token << " is in no file, the keyring's included";
  }
  EXPECT_FALSE(fs::exists(first / RefreshTokenStore::FileName));

  RefreshTokenStore::Forget(first);
  EXPECT_EQ(RefreshTokenStore::Load(first), std::nullopt) << "signed out";
  EXPECT_EQ(RefreshTokenStore::Load(second), b) << "the other folder stays signed in";
  EXPECT_FALSE(LogHolds("rt-first-4f9c2a") || LogHolds("rt-second-81d7e3")) << "never logged";
}

TEST_F(RefreshTokenStoreTest, WithoutAnAnsweringSecretServiceTheFileIsTakenAtOnce) {
  const std::string secret = R"({"provider":"google","refresh_token":"rt-file-0b3e"})";
  const auto timedSave = [&] {
    const auto start = std::chrono::steady_clock::now();
    RefreshTokenStore::Save(first, secret);
    return std::chrono::steady_clock::now() - start;
  };

  // The bus runs, no service has the name.
  timedSave();
  EXPECT_EQ(RefreshTokenStore::LastPlace(), "file");
  EXPECT_EQ(RefreshTokenStore::Load(first), secret);
  struct stat st {};
  ASSERT_EQ(::stat((first / RefreshTokenStore::FileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A service holds the name but does not answer (stopped): a bus call of its own would wait 25 s.
  if (!StartKeyring()) GTEST_SKIP() << "gnome-keyring-daemon is not installed: no secret service to stop";
  ASSERT_EQ(::kill(keyringPid, SIGSTOP), 0);
  // The signal stops the keyring's threads one by one as each next runs: until the last has stopped
  // (on a loaded machine, a while after kill returns) one of them may still answer the ping, and the
  // calls after it then wait their 25 s each.
  int status = 0;
  ASSERT_EQ(::waitpid(keyringPid, &status, WUNTRACED), keyringPid);
  ASSERT_TRUE(WIFSTOPPED(status));
  fs::remove(first / RefreshTokenStore::FileName);
  const auto took = timedSave();
  EXPECT_EQ(RefreshTokenStore::LastPlace(), "file");
  EXPECT_LT(took, std::chrono::milliseconds(RefreshTokenStore::ServiceAnswerMs * 3)) << "no long wait";
  EXPECT_EQ(RefreshTokenStore::Load(first), secret);
  RefreshTokenStore::Forget(first);
  EXPECT_FALSE(fs::exists(first / RefreshTokenStore::FileName));
}

// Saved on a thread of its own: what Save would have logged and why it failed come back to the
// caller's thread, and the log (which is the main thread's) is not touched from the saving one.
TEST_F(RefreshTokenStoreTest, ASaveAsideBringsItsLinesAndItsFailureBackInsteadOfLoggingThem) {
  const std::string secret = R"({"provider":"google","refresh_token":"rt-aside-5c1d"})";
  auto saved = RefreshTokenStore::SaveAside(first.string(), secret).get();
  EXPECT_EQ(saved.error, "");
  ASSERT_EQ(saved.notes.size(), 1u);
  EXPECT_NE(saved.notes[0].find("No secret service answers"), std::string::npos) << saved.notes[0];

  // A data folder that cannot be: a file is in the way.
  std::ofstream(second / "blocker") << "x";
  const auto refused = RefreshTokenStore::SaveAside((second / "blocker" / "data").string(), secret).get();
  EXPECT_NE(refused.error.find("cannot write"), std::string::npos) << refused.error;
  EXPECT_EQ(engine::Log::TakeRecent(), std::vector<std::string>{}) << "nothing logged from the saving thread";
  EXPECT_EQ(RefreshTokenStore::Load(first.string()), secret);
}

}  // namespace
