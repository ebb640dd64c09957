/*
 * Checks that asking for a session bus never launches one: a bus that runs stays findable, and a
 * user without one gets an address that stands for none. The fixture moves the user's environment
 * into a temporary folder, so both tests see a known state. One test calls the bus functions
 * directly over three environments; the other types into a real window on a virtual display and
 * looks for traces of a launched bus.
 */
#include "platform/session_bus.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/host/window_host.h"
#include "support/display_keyboard.h"
#include "support/saved_environment.h"
#include "support/virtual_display.h"

namespace platform {
namespace {

// A user without a session bus, as CI and a bare X session have: no address, an empty runtime
// folder, a home of its own; all put back afterwards.
class NoSessionBusTest : public testing::Test {
 protected:
  // The variables are saved before they are changed, since the saved copy is what TearDown puts
  // back. The process id in the folder name keeps test processes that run side by side apart.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("orvessa-bus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "home");
    std::filesystem::create_directories(root_ / "runtime");
    saved_.emplace(std::initializer_list<const char*>{"HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"});
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  void TearDown() override {
    // Ending the saved environment restores the variables first, so none of them points into the
    // folder once it is deleted.
    saved_.reset();
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path root_;
  std::optional<testsupport::SavedEnvironment> saved_;
};

TEST_F(NoSessionBusTest, ABusThatRunsIsLeftToBeFoundAndNoneIsStartedWhereNoneRuns) {
  struct Case {
    const char* name;
    const char* address;
    bool socket;
    bool present;
  };
  for (const Case& c :
       {Case{"an address given", "unix:path=/run/user/1000/bus", false, true},
        Case{"the runtime folder's socket", nullptr, true, true}, Case{"neither", nullptr, false, false}}) {
    if (c.address) {
      setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1);
    } else {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    const std::filesystem::path socketPath = root_ / "runtime" / "bus";
    // The socket is bound but never listens: its presence at runtime/bus is enough to count as a
    // running bus. Cases without a socket keep -1, which skips the close below.
    const int fd = c.socket ? ::socket(AF_UNIX, SOCK_STREAM, 0) : -1;
    if (c.socket) {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
      ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << c.name;
    }
    KeepSessionBusFromAutolaunching();
    EXPECT_EQ(SessionBusPresent(), c.present) << c.name;
    const char* after = getenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.address) {
      EXPECT_STREQ(after, c.address) << c.name << ": kept as given";
    }
    if (c.socket) {
      EXPECT_EQ(after, nullptr) << c.name << ": the D-Bus library finds it by itself";
    }
    // With neither address nor socket the call must leave the variable set, yet
    // SessionBusAddressGiven must not take that value for a real address.
    if (!c.present) {
      ASSERT_NE(after, nullptr) << c.name;
      EXPECT_FALSE(SessionBusAddressGiven()) << c.name << ": the address set stands for none";
    }
    // Closing a Unix socket leaves its path on disk. Without the removal the last case, "neither",
    // would still find a bus.
    if (fd >= 0) ::close(fd);
    std::filesystem::remove(socketPath);
  }
}

// What is typed in the window this frame.
class Typed : public engine::Component {
 public:
  std::string text;
  void Update() override {
    for (const auto& edit : engine::Input::TextEdits()) {
      if (edit.kind == engine::TextEdit::Kind::Insert) text += edit.text;
    }
  }
};

TEST_F(NoSessionBusTest, TypingReachesTheWindowAndNoBusIsStartedForIt) {
  testsupport::VirtualDisplay display(800, 600);
  if (!display.Ready()) GTEST_SKIP() << "Xvfb is not installed";
  KeepSessionBusFromAutolaunching();
  Typed* typed = nullptr;
  engine::SceneManager::Register("Typing", [&typed](engine::Scene& scene) {
    typed = scene.AddRoot(engine::GameObject::Create("Field"))->AddComponent<Typed>();
  });
  engine::SceneManager::LoadSceneAsync("Typing");
  engine::Engine::Instance().Frame();
  ASSERT_NE(typed, nullptr);

  engine::WindowHost window;
  window.OpenAhead("Orvessa typing");
  window.Open("Orvessa typing");
  engine::Input::SetWantsTextInput(true);
  ASSERT_TRUE(window.Step());
  SDL_Window* shown = nullptr;
  // SDL returns null for an id that no window holds, so the search stops at the first window with
  // an id from 1 to 99.
  for (Uint32 id = 1; id < 100 && !shown; ++id) shown = SDL_GetWindowFromID(id);
  ASSERT_TRUE(testsupport::TypeOnDisplay(shown, "hi"));
  // Key presses arrive through the display server some time later, so the window is stepped up to
  // 50 times, 2 ms apart, until both letters are in.
  for (int i = 0; i < 50 && typed->text.size() < 2; ++i) {
    ASSERT_TRUE(window.Step());
    SDL_Delay(2);
  }
  EXPECT_EQ(typed->text, "hi") << "typed on the display's keyboard";
  // A bus started by dbus-launch leaves its record under .dbus in HOME, which here is the empty
  // made-up home.
  EXPECT_FALSE(std::filesystem::exists(root_ / "home" / ".dbus")) << "dbus-launch started no bus of its own";

  engine::Input::SetWantsTextInput(false);
  window.Close();
  engine::Engine::Instance().Reset();
  engine::Time::SetMode(engine::Time::Mode::Virtual);
}

}  // namespace
}  // namespace platform
