// The parts the path follower is made of, alone on plain values: a hop's
// curve and turn, and the binding of the controls' clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/listening/controls_binding.h"
#include "app/listening/game_play_panel.h"
#include "app/listening/hop.h"

namespace {

using app::ControlsBinding;
using app::GamePlayPanel;
using app::Hop;
using engine::Vec3;

// Only x and y are compared, each to within 1e-4; z plays no part in the result.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
}

// The handle p1 lies l ahead of the start along the old heading, where 0 degrees is up and
// positive angles turn left. From (1, 1) at rotation 0 with l 3 it is (1, 4). The expected turn is
// the new heading itself, not the change from the old one: facing right (-90) and going left gives
// 90.
TEST(HopTest, LeavesTheWayThePlayerFacedAndTurnsItAtTheTarget) {
  struct Case {
    const char* what;
    Vec3 from;
    float rotation;
    float l;
    Vec3 to;
    Vec3 handle;  // p1
    float turn;
    float nextL;
  };
  const Case cases[] = {
      {"straight up from rest", {0, 0, 0}, 0, 0, {0, 4, 0}, {0, 0, 0}, 0, 2},
      {"to the right, facing up", {1, 1, 0}, 0, 3, {7, 1, 0}, {1, 4, 0}, -90, 3},
      {"to the left, facing right", {0, 0, 0}, -90, 2, {-2, 0, 0}, {2, 0, 0}, 90, 1},
      {"down, the handle towards the last turn", {0, 0, 0}, 90, 1, {0, -6, 0}, {-1, 0, 0}, 180, 3},
      {"nowhere to go keeps no turn", {2, 3, 0}, 45, 0, {2, 3, 0}, {2, 3, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    const Hop hop = Hop::Plan(c.from, c.rotation, c.l, c.to);
    ExpectNear(hop.p0, c.from, std::string(c.what) + ": p0");
    ExpectNear(hop.p1, c.handle, std::string(c.what) + ": p1");
    ExpectNear(hop.p2, (c.from + c.to) * 0.5f, std::string(c.what) + ": p2");
    ExpectNear(hop.p3, c.to, std::string(c.what) + ": p3");
    // Half a turn either way is the same heading.
    EXPECT_NEAR(std::remainder(hop.turnDegrees - c.turn, 360.0f), 0, 1e-3) << c.what << ": turn " << hop.turnDegrees;
    // The l handed to the next hop is half the distance of this one: from (1, 1) to (7, 1) is 6,
    // so 3.
    EXPECT_NEAR(hop.l, c.nextL, 1e-4) << c.what;
  }
}

TEST(ControlsBindingTest, RoutesEachClickToItsHandlerForTheBoundControlsOnly) {
  std::vector<std::string> journal;
  ControlsBinding binding;
  binding.onBlackList = [&] { journal.push_back("exclude"); };
  binding.onFavorite = [&] { journal.push_back("favourite"); };
  binding.onPlay = [&] { journal.push_back("play"); };
  binding.onStop = [&] { journal.push_back("stop"); };
  // Bind without a source must return null rather than call an empty function.
  EXPECT_EQ(binding.Bind(), nullptr) << "no source yet";

  GamePlayPanel first;
  GamePlayPanel second;
  GamePlayPanel* next = &first;
  // The lambda reads next by reference, so pointing next elsewhere changes what the following Bind
  // finds without setting a new source.
  binding.source = [&] { return next; };
  ASSERT_EQ(binding.Bind(), &first);
  first.OnBlackListButtonClick.Invoke();
  first.OnFavoriteButtonClick.Invoke();
  first.OnPlayButtonClick.Invoke();
  first.OnStopButtonClick.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"exclude", "favourite", "play", "stop"}));

  // The next listening's controls replace the last ones.
  journal.clear();
  next = &second;
  ASSERT_EQ(binding.Bind(), &second);
  // This click must leave no entry: binding to the second panel has to drop the handlers on the
  // first, or the journal would also hold "play".
  first.OnPlayButtonClick.Invoke();
  second.OnStopButtonClick.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"stop"}));

  journal.clear();
  binding.Release();
  second.OnPlayButtonClick.Invoke();
  EXPECT_TRUE(journal.empty()) << "released";
  EXPECT_EQ(binding.Panel(), nullptr);
}

}  // namespace
