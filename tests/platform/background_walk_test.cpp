/*
 * Runs a BackgroundWalk on a fake clock and checks which phrases it starts, when, and which it
 * counts as played. The fixture connects the walk's callbacks: one logs each start and answers
 * with the phrase's length, the others count stops and timer ends. A test sets the category and
 * options, sends the walk to the background, then lets Run move the clock and the walk together.
 * Calling Advance directly leaves the fake clock alone, so tests that do so check indices and
 * counts, not times.
 */
#include "platform/background_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

// A walk on a fake clock: the phrases it starts are written down with the
// time they start at; each phrase lasts what the table says (1 s otherwise).
class WalkTest : public ::testing::Test {
 protected:
  struct Start {
    double at;
    int index;
    // Compares the times exactly, which works because quarter seconds have no rounding error in
    // binary.
    bool operator==(const Start&) const = default;
  };

  void SetUp() override { Connect(); }

  // A walk of its own for each case of a table.
  void Fresh() {
    // A new walk has no callbacks, so Connect must follow. The counts of stops and timer ends are
    // not reset and run on through the whole test.
    walk = BackgroundWalk();
    Connect();
    starts.clear();
    lengths.clear();
    now = 0;
  }

  void Connect() {
    walk.playPhrase = [this](int index, const std::string& path) {
      // Checked at every start, so an index paired with the wrong path fails in whichever test it
      // happens.
      EXPECT_EQ(path, "/voices/" + std::to_string(index) + ".mp3");
      starts.push_back({now, index});
      // The length returned here tells the walk when the phrase ends, and so when the next may
      // start.
      auto it = lengths.find(index);
      return it == lengths.end() ? 1.0 : it->second;
    };
    walk.stopPhrase = [this] { ++stops; };
    walk.onTimerEnd = [this] { ++timerEnds; };
  }

  // Exclusions and favourites are indices into the generated paths. They are passed on unchecked,
  // so a test can name a favourite past the end.
  void Category(int count, std::vector<int> excluded = {}, std::vector<int> favourites = {}) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back("/voices/" + std::to_string(i) + ".mp3");
    walk.SetCategory(paths, "Calm", std::move(excluded), std::move(favourites));
  }
  std::vector<int> StartedIndices() const {
    std::vector<int> indices;
    for (const Start& s : starts) indices.push_back(s.index);
    return indices;
  }

  // Quarter-second steps keep every time exact.
  void Run(double seconds, double step = 0.25) {
    for (double t = 0; t < seconds; t += step) {
      // The clock moves before the walk does, so a phrase is logged with the time at the end of
      // the step that started it.
      now += step;
      walk.Advance(step);
    }
  }

  // Both conditions are needed before the walk plays by itself; being allowed or being in the
  // background is not enough alone.
  void ToBackground() {
    walk.SetAvailable(true);
    walk.SetInBackground(true);
  }

  BackgroundWalk walk;
  std::map<int, double> lengths;
  std::vector<Start> starts;
  double now = 0;
  int stops = 0;
  int timerEnds = 0;
};

TEST_F(WalkTest, GoesOnFromTheForegroundPhraseWithRepeatsPausesAndExclusions) {
  Category(5, {1, 3});
  walk.SetRepeatCount(2);
  walk.SetDistance(0.5);
  walk.SetCurrentIndex(2);
  walk.PhraseStarted(1.0);  // the application played phrase 2 once itself
  // Time in the foreground still counts towards the phrase being played: started at 0, it lasts 1
  // s, and with the pause of 0.5 its repeat falls at 1.5.
  Run(0.5);
  ToBackground();
  // Ends at 9.75, before the second play of phrase 2 would be due at 10.5.
  Run(9.25);
  // 2 once more (its repeat), then 4, 0 (wrapping past the end) and 2, skipping 1 and 3.
  const std::vector<Start> expected{{1.5, 2}, {3, 4}, {4.5, 4}, {6, 0}, {7.5, 0}, {9, 2}};
  EXPECT_EQ(starts, expected);
  EXPECT_EQ(walk.CurrentIndex(), 2);
  EXPECT_EQ(walk.Played(), (std::vector<int>{4, 0, 2})) << "each phrase once; the application counted its own 2";
}

// The next phrase by the screen's rule, from a current phrase the application played itself.
TEST_F(WalkTest, FavouritesOnlyAndExclusionsChooseTheNextPhraseAsOnTheScreen) {
  // The next phrase is the nearest allowed index above the current one, wrapping round to the
  // lowest. The order of the favourites does not matter: {7, 2} from 2 gives 7, then 2. If only
  // one index is allowed, it follows itself.
  const struct {
    const char* name;
    int count;
    int current;
    std::vector<int> excluded;
    std::vector<int> favourites;
    std::vector<int> next;
  } cases[] = {
      {"favourites {2, 7} from 7 of 10", 10, 7, {}, {2, 7}, {2, 7, 2}},
      {"favourites {7, 2} from 2 of 10", 10, 2, {}, {7, 2}, {7, 2, 7}},
      {"favourites from a phrase that is none", 10, 4, {}, {2, 7, 9}, {7, 9, 2}},
      {"a single favourite", 10, 4, {}, {8}, {8, 8, 8}},
      {"a favourite past the end is left out", 10, 4, {}, {8, 30}, {8, 8, 8}},
      {"excluded {3, 4} from 2 of 5", 5, 2, {3, 4}, {}, {0, 1, 2}},
      {"excluded {0, 1, 3, 4} from 2", 5, 2, {0, 1, 3, 4}, {}, {2, 2, 2}},
  };
  for (const auto& c : cases) {
    Fresh();
    Category(c.count, c.excluded, c.favourites);
    walk.SetCurrentIndex(c.current);
    walk.PhraseStarted(1.0);
    ToBackground();
    // The application's phrase ends at 1 s, so the walk's starts fall at 1, 2 and 3, the third on
    // the last step.
    Run(3);
    EXPECT_EQ(StartedIndices(), c.next) << c.name;
  }
}

// Progress counts a phrase heard, not each time it is spoken in a row.
TEST_F(WalkTest, APhraseRepeatedIsCountedOncePerRound) {
  Category(4);
  // The play reported by the application is the first of three, which leaves two for the walk
  // before it moves on to 2.
  walk.SetRepeatCount(3);
  walk.SetCurrentIndex(1);
  walk.PhraseStarted(1.0);
  ToBackground();
  Run(7);
  // Phrase 3 has one play to go when the run ends, yet it is already in the played list: a round
  // counts from its first play.
  EXPECT_EQ(StartedIndices(), (std::vector<int>{1, 1, 2, 2, 2, 3, 3}));
  EXPECT_EQ(walk.Played(), (std::vector<int>{2, 3})) << "1 was counted by the application";

  // A single favourite is chosen afresh after each round, and each round counts.
  Fresh();
  Category(4, {}, {2});
  walk.SetRepeatCount(2);
  // Phrase 0 is no favourite, but as the current phrase it still gets its second play before the
  // favourite is chosen.
  walk.SetCurrentIndex(0);
  walk.PhraseStarted(1.0);
  ToBackground();
  Run(5);
  EXPECT_EQ(StartedIndices(), (std::vector<int>{0, 2, 2, 2, 2}));
  EXPECT_EQ(walk.Played(), (std::vector<int>{2, 2}));
}

TEST_F(WalkTest, BeginsAtTheCurrentIndexOrTheFirstPlayablePhrase) {
  const struct {
    const char* name;
    int current;
    std::vector<int> excluded;
    int first;
  } cases[] = {
      {"index not played yet", 2, {}, 2},
      {"before the first phrase", -1, {}, 0},
      {"before the first phrase, which is excluded", -1, {0}, 1},
      {"current phrase excluded", 1, {1, 2}, 3},
      {"past the end of the list", 7, {0}, 1},
  };
  for (const auto& c : cases) {
    Fresh();
    Category(4, c.excluded);
    // No PhraseStarted follows, so the walk begins with this phrase itself if it may be played,
    // rather than with the one after it.
    walk.SetCurrentIndex(c.current);
    ToBackground();
    // A single step is enough for the first start and too short for a second, as phrases last 1 s
    // here.
    Run(0.25);
    ASSERT_EQ(starts.size(), 1u) << c.name;
    EXPECT_EQ(starts[0].index, c.first) << c.name;
  }
}

TEST_F(WalkTest, WalksOnlyInTheBackgroundWhenAllowed) {
  Category(3);
  walk.SetInBackground(true);
  Run(3);
  EXPECT_TRUE(starts.empty()) << "in the background, not allowed";
  walk.SetInBackground(false);
  walk.SetAvailable(true);
  Run(3);
  EXPECT_TRUE(starts.empty()) << "allowed, in the foreground";
  walk.SetInBackground(true);
  // Starts are 1 s apart, so this leaves room for three phrases and not for a fourth.
  Run(2.25);
  EXPECT_EQ(walk.Played(), (std::vector<int>{0, 1, 2}));
  walk.SetInBackground(false);
  Run(5);
  EXPECT_EQ(walk.Played().size(), 3u) << "back in the foreground the application plays";
}

TEST_F(WalkTest, TheTimerCountsInTheBackgroundAndStopsTheWalkWhenSpent) {
  Category(3);
  // With 2 s each, the phrases start at 0, 2 and 4 s of the walk and the next is due at 6, just
  // when the 10 - 4 seconds left on the timer run out.
  lengths = {{0, 2.0}, {1, 2.0}, {2, 2.0}};
  walk.SetTimer(10, 4);
  walk.SetAvailable(true);
  Run(3);
  EXPECT_EQ(walk.TimerSpent(), 4) << "the foreground does not count";
  walk.SetInBackground(true);
  Run(5);
  EXPECT_EQ(walk.TimerSpent(), 9);
  EXPECT_EQ(timerEnds, 0);
  // One long step past the end; phrase 0 was due at the very moment the timer ran out.
  walk.Advance(30);
  EXPECT_EQ(walk.TimerSpent(), 10);
  EXPECT_TRUE(walk.TimerEnded());
  EXPECT_EQ(timerEnds, 1);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(walk.Played(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(walk.Walking());

  // A length of zero takes the timer off and lifts the stop, so the phrase held back starts within
  // the next second as the fourth played.
  walk.SetTimer(0, 0);
  walk.Advance(1);
  EXPECT_EQ(walk.TimerSpent(), 0) << "no timer, nothing spent";
  EXPECT_EQ(walk.Played().size(), 4u) << "with the timer taken off the walk goes on";
}

TEST_F(WalkTest, ALongStepStartsEveryPhraseItOwesAsPlaysOfQuarterSteps) {
  Category(4, {2});
  walk.SetDistance(1);
  walk.SetRepeatCount(2);
  ToBackground();
  walk.Advance(10.5);
  // Saved now because Fresh replaces the walk; the starts checked further down come from the
  // second run alone.
  const auto longStep = walk.Played();

  Fresh();
  Category(4, {2});
  walk.SetDistance(1);
  walk.SetRepeatCount(2);
  ToBackground();
  // A phrase of 1 s and a pause of 1 s put the starts 2 s apart, from 0 to 10, which makes six.
  Run(10.5);
  EXPECT_EQ(longStep, walk.Played());
  EXPECT_EQ(StartedIndices(), (std::vector<int>{0, 0, 1, 1, 3, 3}));
  EXPECT_EQ(longStep, (std::vector<int>{0, 1, 3}));
}

TEST_F(WalkTest, PlayedIndicesAreKeptUntilClearedAndThenStartAfresh) {
  Category(2);
  ToBackground();
  // Stops short of 2 s, when the third start is due.
  Run(1.75);
  EXPECT_EQ(walk.Played(), (std::vector<int>{0, 1}));
  walk.ClearPlayed();
  EXPECT_TRUE(walk.Played().empty());
  // Clearing empties the list but does not move the walk: after phrase 1 it wraps to 0 when that
  // start falls due.
  Run(1);
  EXPECT_EQ(walk.Played(), (std::vector<int>{0}));
}

TEST_F(WalkTest, NothingToPlayOrPhrasesOfNoLengthDoNotSpin) {
  Category(3, {0, 1, 2});
  ToBackground();
  Run(2);
  EXPECT_TRUE(starts.empty()) << "every phrase excluded";

  // Setting the category again replaces the exclusions, so all three phrases can be played from
  // here on.
  Category(3);
  lengths = {{0, -1.0}, {1, 0.0}, {2, 0.0}};
  // A phrase without a positive length uses up no time, so catching up on 100 s would never end;
  // the walk therefore starts one and gives up the rest of the step.
  walk.Advance(100);
  EXPECT_EQ(starts.size(), 1u) << "phrases that cannot be played: one per step";
  // Two quarter steps with one start each bring the total from 1 to 3.
  Run(0.5);
  EXPECT_EQ(starts.size(), 3u);
}

}  // namespace
}  // namespace platform
