// The back key outside a listening, in the real main scene: the first press
// shows the close-application notice, a second within two seconds quits.
#include "app/listening/leave_game.h"

#include <string>

#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "engine/core/scene.h"
#include "scene_test_fixture.h"

namespace {

using apptest::SceneTestFixture;

class LeaveGameTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    Load(app::BuildMainScene);
    panels = app::PanelsWrapper::Instance;
    ASSERT_NE(panels, nullptr);
    leaveGame = engine::SceneManager::Find("LeaveGame")->GetComponent<app::LeaveGame>();
    // Counts every notice built, including one shown and closed within the same press.
    panels->CloseAppPanelTemplate = engine::ObjectTemplate([this, notice = panels->CloseAppPanelTemplate] {
      ++created;
      return notice.Build();
    });
    Frames(1);
  }

  // Close-application notices created so far, counting those already gone.
  int NoticesShown() const { return created; }
  bool NoticeOnScreen() const {
    auto* notice = panels->CloseAppPanel();
    return notice && notice->gameObject()->ActiveInHierarchy();
  }
  void Press() { PressBack(); }

  app::PanelsWrapper* panels = nullptr;
  app::LeaveGame* leaveGame = nullptr;
  int created = 0;
};

struct DoublePress {
  double gap;
  bool quits;
};

class DoublePressTest : public LeaveGameTest, public testing::WithParamInterface<DoublePress> {};

TEST_P(DoublePressTest, SecondPressWithinTwoSecondsQuits) {
  Press();
  EXPECT_TRUE(NoticeOnScreen());
  EXPECT_FALSE(Quit());
  Seconds(GetParam().gap);
  Press();
  EXPECT_EQ(Quit(), GetParam().quits);
  EXPECT_EQ(NoticesShown(), 2);
  EXPECT_EQ(leaveGame->escapingCount, GetParam().quits ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Gaps, DoublePressTest, testing::Values(DoublePress{1.5, true}, DoublePress{2.5, false}),
                         [](const auto& info) {
                           return info.param.quits ? "OneAndAHalfSecondsQuits" : "TwoAndAHalfSecondsDoesNot";
                         });

TEST_F(LeaveGameTest, NoticeGoesAndTheCountClearsTwoSecondsAfterAPress) {
  Press();
  Seconds(1.9);
  EXPECT_TRUE(NoticeOnScreen());
  EXPECT_EQ(leaveGame->escapingCount, 1);
  Seconds(0.1);
  EXPECT_EQ(leaveGame->escapingCount, 0);
  Seconds(0.5);
  EXPECT_EQ(panels->CloseAppPanel(), nullptr) << "faded out and gone";
}

TEST_F(LeaveGameTest, PressInsideAListeningNeverShowsTheNotice) {
  app::LeaveGame::isSceneGame = true;
  Press();
  Seconds(1);
  // The first press left that listening; the second falls inside another one.
  app::LeaveGame::isSceneGame = true;
  Press();
  EXPECT_EQ(NoticesShown(), 0);
  EXPECT_EQ(leaveGame->escapingCount, 0);
  EXPECT_FALSE(Quit());
}

TEST_F(LeaveGameTest, PressThatClosesAPanelDoesNotCountTowardsQuitting) {
  panels->ShowSettingsPanel();
  Seconds(1);
  Press();  // closes the settings
  Seconds(0.5);
  Press();
  EXPECT_FALSE(Quit()) << "this is the first press the application sees";
  EXPECT_EQ(NoticesShown(), 1);
  Seconds(0.5);
  Press();
  EXPECT_TRUE(Quit());
}

}  // namespace
