// Listening progress on the real frame loop and preference store: phrases
// recorded by the local wall clock, condensed into totals on save, kept with
// the user record across runs, and the category percentages made of them.
#include <string>
#include <vector>

#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/progress_manager.h"
#include "app/ui/progress_bar.h"
#include "engine/core/log.h"
#include "engine/util/json_record.h"
#include "scene_test_fixture.h"

namespace {

using app::ProgressManager;

// Runs the progress manager together with the user record it is saved into. Start() gives a test
// its manager, NextRun() imitates closing and reopening the application, and StoredProgress()
// reads what really reached the preferences.
class ProgressTest : public apptest::SceneTestFixture {
 protected:
  // The user record and the progress manager, as the two scenes create them, at the given local time.
  ProgressManager& Start(const std::string& localTime = "2026-03-02T10:00:00") {
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      scene.AddRoot(engine::GameObject::Create("ProgressManager"))->AddComponent<ProgressManager>();
    });
    // These are non-fatal checks because a fatal one needs a function returning void, and this one
    // returns a reference.
    EXPECT_TRUE(engine::WallClock::SetLocal(localTime));
    EXPECT_NE(ProgressManager::Instance, nullptr);
    return *ProgressManager::Instance;
  }
  // What the next run of the application finds.
  ProgressManager& NextRun(const std::string& localTime) {
    // The engine goes first, then the store is restarted, then the scene is built again. The new
    // managers can therefore know just what was stored.
    engine::Engine::Instance().Reset();
    Restart();
    return Start(localTime);
  }
  // Parses the stored text itself and does not ask the manager. With nothing stored, value()
  // throws, so it is meant for use after a save.
  static app::ProgressCollection StoredProgress() {
    return engine::FromJsonText<app::AppUserSettings>(app::PrefsService::AppUserSettings.Get().value()).progress;
  }
};

TEST_F(ProgressTest, APhraseHeardThreeTimesCountsOnceAndTheTotalsOutliveTheRun) {
  auto& progress = Start();
  for (int i = 0; i < 3; ++i) progress.UpdateProgress("en_calm", 4);
  EXPECT_EQ(progress.GetProgressCountTotal("en_calm"), 0) << "heard phrases count only after a save";
  EXPECT_FALSE(app::PrefsService::AppUserSettings.IsAvailable()) << "recording writes nothing";

  // Saving condenses: the distinct phrases of a day become that day's total, the day totals add up
  // to the category's total, and the phrase lists are emptied. Here three hearings of phrase 4
  // make one phrase, one day and a total of 1.
  progress.Save();
  const auto stored = StoredProgress();
  ASSERT_EQ(stored.categories.size(), 1u);
  const auto& category = stored.categories[0];
  EXPECT_EQ(category.id, "en_calm");
  EXPECT_EQ(category.total, 1);
  EXPECT_TRUE(category.totalProgress.empty());
  ASSERT_EQ(category.dailyProgresses.size(), 1u);
  // The day key is day, month and two-digit year, so this is 2 March 2026. The order matters to
  // whoever compares or parses these texts.
  EXPECT_EQ(category.dailyProgresses[0].date, "02-03-26");
  EXPECT_EQ(category.dailyProgresses[0].total, 1);
  EXPECT_TRUE(category.dailyProgresses[0].phrases.empty());

  // Loading condenses again; empty lists keep their totals.
  auto& next = NextRun("2026-03-02T18:00:00");
  // If an empty list were condensed to a total of 0, both counts would be lost at the first load.
  EXPECT_EQ(next.GetProgressCountTotal("en_calm"), 1);
  EXPECT_EQ(next.GetProgressCountToday("en_calm"), 1);
}

TEST_F(ProgressTest, ASecondListeningOnTheSameDayReplacesTheTotalsByItsOwnDistinctPhrases) {
  auto& progress = Start();
  // Four hearings but three distinct phrases, so the day counts 3.
  for (int phrase : {1, 2, 3, 2}) progress.UpdateProgress("en_calm", phrase);
  progress.UpdateProgress("en_sleep", 0);
  progress.Save();
  EXPECT_EQ(progress.GetProgressCountToday("en_calm"), 3);

  // The first save emptied the day's list, so this one sees phrases 5 and 6 alone. The day becomes
  // 2, neither 3 + 2 nor the larger of both, and the category total is recomputed from it.
  for (int phrase : {5, 5, 6}) progress.UpdateProgress("en_calm", phrase);
  progress.Save();
  EXPECT_EQ(progress.GetProgressCountToday("en_calm"), 2);
  EXPECT_EQ(progress.GetProgressCountTotal("en_calm"), 2);
  EXPECT_EQ(progress.GetProgressCountTotal("en_sleep"), 1) << "a category not heard again keeps its total";
  // The stored record has to follow the lower number too, not just the one in memory.
  EXPECT_EQ(StoredProgress().categories[0].total, 2);
}

TEST_F(ProgressTest, AListeningAcrossMidnightRecordsUnderBothDays) {
  // One second before midnight at the end of a year, so that day, month and year all change in the
  // date text.
  auto& progress = Start("2025-12-31T23:59:59");
  progress.UpdateProgress("en_calm", 1);
  progress.UpdateProgress("en_calm", 2);
  Seconds(2);  // the wall clock runs on with frame time
  progress.UpdateProgress("en_calm", 3);
  progress.Save();

  const auto& days = progress.GetProgressByCategory("en_calm").dailyProgresses;
  // The entries are indexed below, so the test must not go on with fewer than two.
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].date, "31-12-25");
  EXPECT_EQ(days[0].total, 2);
  EXPECT_EQ(days[1].date, "01-01-26");
  EXPECT_EQ(days[1].total, 1);
  EXPECT_EQ(progress.GetProgressCountToday("en_calm"), 1);
  // The total covers both days, 2 + 1, while today's count above has started again with the new
  // date.
  EXPECT_EQ(progress.GetProgressCountTotal("en_calm"), 3);
}

// One row of the percentage table: the counts to put into the record, then the three results
// expected for them.
struct PercentCase {
  const char* name;
  int categoryTotal;
  std::vector<int> dayTotals;  // today, then the days before it
  // Expected share for recent listening: the totals of the last four days are summed, divided by
  // three and capped at 100. Days with 60, 50, 40 and 30 phrases give 180 / 3 = 60, which is 120
  // points and so 100.
  float recent;
  // Expected share for the category total, without a cap: 60 phrases out of a nominal 50 give 120.
  float phrases;
  // Half of each share, cut to a whole number. One phrase today and a total of 1 give (0.67 + 2) /
  // 2 = 1.33, so 1.
  int percentage;
};

TEST_F(ProgressTest, PercentagesWeighTheRecentDaysAndTheCategoryHalfEach) {
  // With 50 nominal phrases each counted phrase is worth 2 points in each part.
  const PercentCase cases[] = {
      {"no recent listening", 25, {}, 0, 50, 25},
      {"more than fifty phrases", 60, {}, 0, 120, 60},
      {"four days summed over three", 3, {1, 0, 1, 1}, 2, 6, 4},
      {"a fifth day is not recent", 0, {0, 0, 0, 0, 40}, 0, 0, 0},
      {"the recent part is capped", 10, {60, 50, 40, 30}, 100, 20, 60},
      {"the percentage is truncated", 1, {1}, 2.0f / 3.0f, 2, 1},
  };
  for (const auto& c : cases) {
    // Each case starts with a new engine and new managers, so totals set for the case before do
    // not carry over.
    engine::Engine::Instance().Reset();
    auto& progress = Start("2026-03-02T10:00:00");
    // Totals are written straight into the record, as the percentages are made of totals; no
    // phrases have to be recorded and condensed first.
    progress.GetProgressByCategory("en_calm").total = c.categoryTotal;
    const auto now = engine::WallClock::Now();
    for (std::size_t day = 0; day < c.dayTotals.size(); ++day) {
      // Day 0 is today. The call creates the day if it is missing and returns a reference into the
      // record, which is why assigning to its total is enough.
      progress.GetDailyProgressByCategory("en_calm", ProgressManager::DaysBefore(now, static_cast<int>(day))).total =
          c.dayTotals[day];
    }
    EXPECT_FLOAT_EQ(progress.getThreeDaysCategoryPercent("en_calm", 50), c.recent) << c.name;
    EXPECT_FLOAT_EQ(progress.getPhrasesCategoryPercent("en_calm", 50), c.phrases) << c.name;
    // For the four-day row this is (2 + 6) / 2 = 4.
    EXPECT_EQ(progress.getTotalProgressPercentage("en_calm", 50), c.percentage) << c.name;
  }
}

TEST_F(ProgressTest, AskingForAPercentageCreatesTheLastFourCalendarDaysOnce) {
  // Half an hour after midnight on 1 March of a leap year: the steps back have to cross the month
  // and include 29 February.
  auto& progress = Start("2024-03-01T00:30:00");
  progress.getTotalProgressPercentage("en_calm", 50);
  // The second request has to find the four days made by the first; appending them again would
  // give eight dates below.
  progress.getTotalProgressPercentage("en_calm", 50);
  std::vector<std::string> dates;
  for (const auto& day : progress.GetProgressByCategory("en_calm").dailyProgresses) dates.push_back(day.date);
  EXPECT_EQ(dates, (std::vector<std::string>{"01-03-24", "29-02-24", "28-02-24", "27-02-24"}));
  EXPECT_EQ(progress.container().categories.size(), 1u);
  // A size of zero has to be answered before it is used as a divisor.
  EXPECT_EQ(progress.getTotalProgressPercentage("en_calm", 0), 0) << "no category size, no percentage";
}

TEST_F(ProgressTest, WithoutAUserRecordNothingIsSavedAndTheFailureIsLogged) {
  // The progress manager stands alone here, without the object that holds the user record.
  Load([](engine::Scene& scene) {
    scene.AddRoot(engine::GameObject::Create("ProgressManager"))->AddComponent<ProgressManager>();
  });
  auto& progress = *ProgressManager::Instance;
  // The size is taken before the save, so messages logged earlier cannot pass for the one
  // expected.
  const auto logged = engine::Log::History().size();
  progress.UpdateProgress("en_calm", 1);
  progress.Save();
  ASSERT_GT(engine::Log::History().size(), logged);
  EXPECT_NE(engine::Log::History().back().find("The progress cannot be saved"), std::string::npos);
  EXPECT_FALSE(app::PrefsService::AppUserSettings.IsAvailable());
}

TEST_F(ProgressTest, TheBarIsFullAboveOneHundredWhileTheNumberGoesOn) {
  // No scene is needed: the bar hangs below a local root object, which has to stay alive while the
  // bar is used.
  auto root = engine::GameObject::Create("Tile");
  auto* bar = app::ProgressBar::Create(root.get(), engine::RectTransform::Centered({200, 20}));
  ASSERT_NE(bar->percentText, nullptr);
  ASSERT_NE(bar->filled, nullptr);
  EXPECT_TRUE(bar->filled->filled);
  EXPECT_EQ(bar->filled->fillMethod, engine::FillMethod::Horizontal);
  const struct {
    int percent;
    const char* text;
    float fill;
  } cases[] = {{0, "0%", 0}, {25, "25%", 0.25f}, {100, "100%", 1}, {130, "130%", 1}};
  // At 130 percent the text says "130%" while the fill stays at 1, so the limit belongs to the
  // image and not to the number.
  for (const auto& c : cases) {
    bar->SetCurrentPercent(c.percent);
    EXPECT_EQ(bar->percentText->text, c.text);
    EXPECT_FLOAT_EQ(bar->filled->fillAmount, c.fill) << c.percent;
  }
  bar->Deactivate();
  EXPECT_FALSE(bar->gameObject()->ActiveSelf());
}

}  // namespace
