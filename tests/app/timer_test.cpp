// The sleep timer in the real main scene on the frame loop in virtual time:
// counting on the fixed step, the text it shows, running out, and the timer
// panel's minutes, start, stop and stored default.
#include <string>
#include <vector>

#include "app/audio/game_play_panel_timer.h"
#include "app/audio/path_follower_state.h"
#include "app/audio/timer_manager.h"
#include "app/listening/timer_panel.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "engine/core/scene.h"
#include "scene_test_fixture.h"

namespace {

using app::TimerManager;
using apptest::SceneTestFixture;

// Records what the timer raises while the real main scene runs. The events are static members, so
// they are reached by class name and do not belong to one scene object.
class TimerTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    Load(app::BuildMainScene);
    ASSERT_NE(engine::SceneManager::Find("TimerManager"), nullptr);
    // Subscribing follows the load, so the lists and counters start without anything raised while
    // the scene was being built.
    Keep(TimerManager::OnTimerChange.Subscribe([this](const std::string& text) { shown.push_back(text); }));
    Keep(TimerManager::OnTimerStop.Subscribe([this] { ++stops; }));
    Keep(app::PathFollowerState::OnStopCategoryPlayRequest.Subscribe([this] { ++autoplayStops; }));
    Keep(app::GamePlayPanelTimer::OnPlayButtonNotPlaying.Subscribe([this] { ++playButtonResets; }));
    // count mirrors the text on the listening controls: a set event replaces it and a hide event
    // empties it, so an empty count means hidden.
    Keep(app::GamePlayPanelTimer::OnSetTimerCount.Subscribe([this](const std::string& text) { count = text; }));
    Keep(app::GamePlayPanelTimer::OnHideTimerCount.Subscribe([this] { count.clear(); }));
    Frames(1);
  }
  void TearDown() override {
    // The handlers write to this fixture, so they are dropped before the base class tears down,
    // and nothing raised during that teardown can reach them.
    subscriptions.clear();
    SceneTestFixture::TearDown();
  }
  void Keep(engine::Subscription subscription) { subscriptions.push_back(std::move(subscription)); }

  app::TimerPanel* OpenPanel() {
    app::PanelsWrapper::Instance->ShowTimerPanel();
    // The panel gets a second of virtual time to appear before it is looked up.
    Seconds(1);
    std::vector<app::TimerPanel*> panels;
    app::PanelsWrapper::Instance->gameObject()->GetComponentsInChildren(panels);
    // If several panels are found, the last one is returned. With none the result is null, which
    // is why callers assert on it first.
    return panels.empty() ? nullptr : panels.back();
  }
  // Looks at the whole hierarchy, so a button under an inactive parent counts as hidden too.
  static bool Visible(const engine::Button* button) { return button->gameObject()->ActiveInHierarchy(); }

  std::vector<engine::Subscription> subscriptions;
  std::vector<std::string> shown;
  std::string count;
  int stops = 0;
  int autoplayStops = 0;
  int playButtonResets = 0;
};

TEST_F(TimerTest, AOneMinuteTimerCountsDownAndStopsAutoplayAtZero) {
  TimerManager::StartTimer(1);
  Frames(1);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "01:00");
  EXPECT_EQ(count, "01:00") << "the listening controls show it";
  // The extra half second keeps the later checks away from a second's edge. At about 1.5 seconds
  // spent, 58.5 are left and the text reads 00:59, so a started second still counts as left.
  Seconds(1.5);
  EXPECT_EQ(shown.back(), "00:59");
  // About 59.5 seconds are now spent: half a second remains, shown as 00:01, and the timer must
  // still be running.
  Seconds(58);
  EXPECT_TRUE(TimerManager::IsTimerStarted());
  EXPECT_EQ(shown.back(), "00:01");
  EXPECT_EQ(stops, 0);
  // This takes the total to about 60.5 seconds, just past the end. Running out must clear the time
  // spent and raise each of the three events exactly once.
  Seconds(1);
  EXPECT_FALSE(TimerManager::IsTimerStarted());
  EXPECT_EQ(TimerManager::timeSpent, 0);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(autoplayStops, 1);
  EXPECT_EQ(playButtonResets, 1);
  EXPECT_TRUE(count.empty()) << "the count is hidden";
  const auto shownBefore = shown.size();
  Seconds(2);
  EXPECT_EQ(shown.size(), shownBefore) << "a stopped timer does not count";
  EXPECT_EQ(stops, 1);
}

TEST_F(TimerTest, TheHoursOfALongTimerAreNotShown) {
  // 75 minutes are 4500 seconds, or 1 hour and 15 minutes. The text keeps only the 15:00, while
  // both getters give the full number of seconds.
  TimerManager::StartTimer(75);
  Frames(1);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "15:00");
  EXPECT_EQ(TimerManager::GetTimeLeft(), 4500);
  EXPECT_EQ(TimerManager::GetCurrentTimeInSeconds(), 4500);
}

TEST_F(TimerTest, LeavingTheListeningStopsTheTimerAndForgetsTheTimeSpent) {
  TimerManager::StartTimer(1);
  Seconds(10);
  // The time is summed from small steps, so it may land slightly beside 10.
  EXPECT_NEAR(TimerManager::timeSpent, 10, 0.05);
  // What leaving a listening does.
  TimerManager::StopTimer();
  EXPECT_FALSE(TimerManager::IsTimerStarted());
  EXPECT_EQ(TimerManager::timeSpent, 0);
  EXPECT_TRUE(count.empty());
  EXPECT_EQ(stops, 0) << "only running out raises the stop";
  // Emptied so that front() below is the first text of the new start. Had the 10 seconds been
  // kept, it would read 00:50.
  shown.clear();
  TimerManager::StartTimer(1);
  Frames(1);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "01:00") << "a new start counts from zero";
}

// The count is the scene's: a timer left running when the main scene goes is not running in the next one.
TEST_F(TimerTest, ANewMainSceneFindsTheTimerStoppedAtItsStartValues) {
  // Seven differs from the start value of 1, so a value carried over into the next scene would
  // show.
  TimerManager::StartTimer(7);
  Seconds(3);
  Load(app::BuildMainScene, "MainAgain");
  Frames(1);
  EXPECT_FALSE(TimerManager::IsTimerStarted());
  // Counted in minutes: back at 1, not the 7 set before the second load.
  EXPECT_EQ(TimerManager::currentTime, 1);
  EXPECT_EQ(TimerManager::timeSpent, 0);
}

TEST_F(TimerTest, MinutesAreShownWithTwoDigits) {
  auto* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  // Two digits are a minimum width, not a limit: 5 is padded to 05 and 120 keeps all three.
  const std::pair<int, const char*> cases[] = {{5, "05"}, {12, "12"}, {1, "01"}, {120, "120"}};
  for (const auto& [minutes, text] : cases) {
    panel->TimerSlider->SetValue(static_cast<float>(minutes));
    EXPECT_EQ(panel->TimerSplashText->text, text) << minutes;
  }
  panel->TimerSlider->SetValue(12);
  ASSERT_TRUE(panel->previousButton->Click());
  EXPECT_EQ(panel->TimerSplashText->text, "11");
  // The buttons must move the slider along with the text; if they drifted apart, the panel would
  // show one length and hold another.
  EXPECT_EQ(panel->TimerSlider->value(), 11);
  ASSERT_TRUE(panel->nextButton->Click());
  ASSERT_TRUE(panel->nextButton->Click());
  EXPECT_EQ(panel->TimerSplashText->text, "13");
  panel->TimerSlider->SetValue(app::TimerPanel::MaxMinutes);
  ASSERT_TRUE(panel->nextButton->Click());
  EXPECT_EQ(panel->TimerSplashText->text, "120") << "no step past the end";
  EXPECT_EQ(panel->TimerSlider->value(), app::TimerPanel::MaxMinutes);
}

TEST_F(TimerTest, StartingStoresTheMinutesThatTheNextPanelShows) {
  auto* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  // Nothing has been stored yet in this test, so the panel opens on one minute.
  EXPECT_EQ(panel->TimerSplashText->text, "01") << "the stored default before any choice";
  EXPECT_TRUE(Visible(panel->StartTimerButton));
  EXPECT_FALSE(Visible(panel->StopTimerButton));
  panel->TimerSlider->SetValue(7);
  ASSERT_TRUE(panel->StartTimerButton->Click());
  EXPECT_TRUE(TimerManager::IsTimerStarted());
  EXPECT_EQ(TimerManager::currentTime, 7);
  // The choice is stored when the timer starts, and the second panel below reads it back.
  EXPECT_EQ(app::PrefsService::DefaultTimer.Get(), 7);
  EXPECT_FALSE(Visible(panel->StartTimerButton));
  EXPECT_TRUE(Visible(panel->StopTimerButton));
  Seconds(1);
  EXPECT_EQ(panel->TimerSplashText->text, "06:59") << "the panel shows the time left";

  // The token is taken while the panel is alive, because the panel pointer must not be used once
  // hiding has destroyed it. The token can still be asked whether that happened.
  const auto first = panel->LifeToken();
  panel->HidePanel();
  Seconds(1);
  ASSERT_TRUE(first.expired()) << "a panel is single-use";
  auto* again = OpenPanel();
  ASSERT_NE(again, nullptr);
  // The slider comes back at the chosen length of 7, not at the time left on the running timer.
  EXPECT_EQ(again->TimerSlider->value(), 7);
  EXPECT_FALSE(Visible(again->StartTimerButton)) << "a running timer shows the started look";
  EXPECT_TRUE(Visible(again->StopTimerButton));
  ASSERT_TRUE(again->StopTimerButton->Click());
  EXPECT_FALSE(TimerManager::IsTimerStarted());
  EXPECT_TRUE(Visible(again->StartTimerButton));
  // Stopping turns the text from the countdown back to the chosen minutes.
  EXPECT_EQ(again->TimerSplashText->text, "07");

  // The preference is read again after a restart, so it must come from storage and not from memory
  // alone.
  Restart();
  EXPECT_EQ(app::PrefsService::DefaultTimer.Get(), 7) << "kept across runs";
}

TEST_F(TimerTest, ThePanelTakesItsStopLookWhenTheTimeRunsOut) {
  auto* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  // Started without touching the slider, so it runs for the default minute.
  ASSERT_TRUE(panel->StartTimerButton->Click());
  Seconds(30);
  EXPECT_EQ(panel->TimerSplashText->text, "00:30");
  // 30 and 31 seconds make 61, one past the end. The panel stays open throughout and has to change
  // its look without a click.
  Seconds(31);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(Visible(panel->StartTimerButton));
  EXPECT_FALSE(Visible(panel->StopTimerButton));
  // The text returns to the chosen minute instead of staying at zero.
  EXPECT_EQ(panel->TimerSplashText->text, "01");
}

}  // namespace
