#include "platform/screen_awake.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace platform {
namespace {

// Without a window the state is only recorded, for the driver.
TEST(ScreenAwakeTest, HeadlessRecordsTheStateAndCountsOnlyChanges) {
  ScreenAwake::Reset();
  ScreenAwake::KeepAwake();
  ScreenAwake::KeepAwake();
  EXPECT_TRUE(ScreenAwake::IsKeptAwake());
  ScreenAwake::RestoreSleep();
  EXPECT_FALSE(ScreenAwake::IsKeptAwake());
  EXPECT_EQ(ScreenAwake::Changes(), 2) << "a second hold of a held screen changes nothing";
}

// SDL holds the screen saver off from the moment its video starts; a window
// under the layer's control gives the screen back to the system's setting and
// holds it off only while asked.
TEST(ScreenAwakeTest, WindowGivesTheScreenSaverBackUntilAskedToKeepAwake) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ScreenAwake::Reset();
  ASSERT_FALSE(SDL_IsScreenSaverEnabled()) << "SDL's own default";
  ScreenAwake::SetDesktopControl(true);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "an open window sleeps by the system's setting";
  ScreenAwake::KeepAwake();
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  ScreenAwake::RestoreSleep();
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  ScreenAwake::SetDesktopControl(false);
  ScreenAwake::KeepAwake();
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "without the window's control nothing reaches the desktop";
  ScreenAwake::Reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace platform
