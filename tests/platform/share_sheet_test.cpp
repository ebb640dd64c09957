/*
 * Checks where shared pictures are saved and what text a share puts on the clipboard. The folder
 * tests change the environment and the user-dirs file of a temporary home and ask again after each
 * change; the clipboard is checked first as a plain string, then through SDL with a window on a
 * virtual display.
 */
#include "platform/share_sheet.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/clock.h"
#include "engine/host/window_host.h"
#include "support/saved_environment.h"
#include "support/virtual_display.h"

namespace platform {
namespace {

// HOME, XDG_CONFIG_HOME and XDG_PICTURES_DIR of a made-up user, put back afterwards.
class PicturesFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() / ("orvessa-home-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_ / ".config");
    saved_.emplace(std::initializer_list<const char*>{"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"});
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
  }
  // The environment is restored before the home folder it names is deleted.
  void TearDown() override {
    saved_.reset();
    std::filesystem::remove_all(home_);
  }
  // Each call replaces the whole file. The temporary stream closes at the end of the statement, so
  // the line is on disk before the folder is asked for.
  void WriteUserDirs(const std::string& line) { std::ofstream(home_ / ".config/user-dirs.dirs") << line << "\n"; }

  std::filesystem::path home_;
  std::optional<testsupport::SavedEnvironment> saved_;
};

TEST_F(PicturesFolderTest, FollowsTheUserDirsThenTheEnvironmentThenPictures) {
  EXPECT_EQ(ShareSheet::PicturesFolder(), (home_ / "Pictures").string()) << "nothing names one";
  setenv("XDG_PICTURES_DIR", "/srv/shots", 1);
  EXPECT_EQ(ShareSheet::PicturesFolder(), "/srv/shots");
  // The variable still says /srv/shots here, so this shows that the file wins over it. $HOME is
  // written literally and expanded by the reader.
  WriteUserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"");
  EXPECT_EQ(ShareSheet::PicturesFolder(), (home_ / "Bilder").string()) << "the user's own configuration first";
  EXPECT_EQ(ShareSheet::SaveFolder(), (home_ / "Bilder/Orvessa").string());
  unsetenv("XDG_PICTURES_DIR");
  WriteUserDirs("XDG_PICTURES_DIR=\"$HOME/\"");
  EXPECT_EQ(ShareSheet::PicturesFolder(), (home_ / "Pictures").string()) << "the home folder itself is no answer";
}

// The first field is the link and the fourth the text; the second and third never reach the
// result. The line break appears just when both parts are there.
TEST(ShareSheetTest, ClipboardTextIsTheTextThenTheLink) {
  EXPECT_EQ(ShareSheet::ClipboardTextOf({"https://x.org", "s", "t", "Hello", {}}), "Hello\nhttps://x.org");
  EXPECT_EQ(ShareSheet::ClipboardTextOf({"", "s", "t", "Hello", {}}), "Hello");
  EXPECT_EQ(ShareSheet::ClipboardTextOf({"https://x.org", "", "", "", {}}), "https://x.org");
}

TEST(ShareSheetTest, InAWindowTheTextGoesToTheDesktopsClipboard) {
  testsupport::VirtualDisplay display(800, 600);
  if (!display.Ready()) GTEST_SKIP() << "Xvfb is not installed";
  engine::WindowHost window;
  window.Open("Orvessa share");
  ASSERT_TRUE(window.IsOpen());
  ShareSheet::SetDesktopClipboard(true);
  const auto outcome = ShareSheet::Share({"https://x.org/android", "s", "t", "Calm today", {}});
  EXPECT_TRUE(outcome.copiedText);
  ASSERT_TRUE(SDL_HasClipboardText());
  // SDL hands over a copy that the caller must release with SDL_free.
  char* text = SDL_GetClipboardText();
  EXPECT_STREQ(text, "Calm today\nhttps://x.org/android");
  SDL_free(text);
  ShareSheet::SetDesktopClipboard(false);
  ShareSheet::Reset();
  window.Close();
  engine::Time::SetMode(engine::Time::Mode::Virtual);
}

}  // namespace
}  // namespace platform
