/*
 * Runs KeepComposeTableCached against a throwaway home folder and checks what it leaves in
 * XCOMPOSECACHE. Each table row describes one starting state, which the loop builds from scratch
 * on disk and in the environment before the call. Where the function is expected to pick a folder
 * itself, the loop also checks that the folder exists and its mode.
 */
#include "platform/compose_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/saved_environment.h"

namespace platform {
namespace {

// HOME, XDG_CACHE_HOME and XCOMPOSECACHE of a made-up user, put back afterwards.
class ComposeCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    home_ = std::filesystem::temp_directory_path() / ("orvessa-compose-" + std::to_string(::getpid()));
    saved_.emplace(std::initializer_list<const char*>{"HOME", "XDG_CACHE_HOME", "XCOMPOSECACHE"});
  }
  void TearDown() override {
    saved_.reset();
    std::filesystem::remove_all(home_);
  }

  std::filesystem::path home_;
  std::optional<testsupport::SavedEnvironment> saved_;
};

TEST_F(ComposeCacheTest, AUserWithoutACacheFolderGetsOursAndAnyOtherKeepsTheirs) {
  struct Case {
    const char* name;
    const char* given;
    bool theirs;  // ~/.compose-cache exists
    bool xdg;     // XDG_CACHE_HOME is set
    bool root;
    std::string expected;  // empty: left unset
  };
  const std::string home = home_.string();
  for (const Case& c :
       {Case{"a folder named already", "/srv/compose", false, true, false, "/srv/compose"},
        Case{"the X library's own folder", nullptr, true, true, false, ""},
        Case{"root", nullptr, false, true, true, ""},
        Case{"a user's cache folder", nullptr, false, true, false, home + "/xdg/orvessa/compose"},
        Case{"the default cache folder", nullptr, false, false, false, home + "/.cache/orvessa/compose"}}) {
    // Without this, a .compose-cache made for one row would still be there for the next and change
    // its outcome.
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    if (c.theirs) std::filesystem::create_directories(home_ / ".compose-cache");
    setenv("HOME", home.c_str(), 1);
    if (c.xdg) {
      setenv("XDG_CACHE_HOME", (home + "/xdg").c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
    if (c.given) {
      setenv("XCOMPOSECACHE", c.given, 1);
    } else {
      unsetenv("XCOMPOSECACHE");
    }
    KeepComposeTableCached(c.root);
    const char* after = getenv("XCOMPOSECACHE");
    EXPECT_EQ(after ? std::string(after) : std::string(), c.expected) << c.name;
    // The /srv/compose row is left out: that path comes from the caller, so nothing is expected on
    // disk there.
    if (!c.given && !c.expected.empty()) {
      struct stat st {};
      ASSERT_EQ(::stat(c.expected.c_str(), &st), 0) << c.name << ": the folder is made";
      EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name << ": for the user alone";
    }
  }
}

}  // namespace
}  // namespace platform
