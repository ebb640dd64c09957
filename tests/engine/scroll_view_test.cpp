/*
 * Drives scroll views with a simulated pointer and wheel and checks where their content ends up,
 * how fast it moves and which of two nested views takes the gesture. AddScroll builds a view with
 * its content, LoadList a standard vertical one, and ContentAt reads the content's position, on
 * which most checks rest. Pointer positions count y downwards and content positions count it
 * upwards, so dragging up by 200 gives a content y of +200. Gestures advance the frame loop
 * themselves; further Frames calls let glides, springs and wheel pauses run out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/driver/automation_driver.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/util/json_record.h"
#include "ui_test.h"

namespace engine::test {
namespace {

class ScrollViewTest : public UiTest {
 protected:
  // A view at `box` whose content hangs from its top left corner, `size` large.
  static ScrollRect* AddScroll(GameObject* parent, const std::string& name, RectTransform box, Vec2 size,
                               bool horizontal, bool vertical) {
    GameObject* view = AddImage(parent, name, box);
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = horizontal;
    scroll->vertical = vertical;
    GameObject* content = view->AddChild("Content");
    // Anchors and pivot all sit at the view's top left corner, and the last two pairs are the
    // content's corners measured from there: for 460 x 1200, {0, -1200} and {460, 0}. The position
    // is thus {0, 0} at the start, y grows when scrolling down and x falls when scrolling right.
    content->rect = RectTransform{{0, 1}, {0, 1}, {0, 1}, {0, -size.y}, {size.x, 0}};
    scroll->content = content;
    return scroll;
  }
  // A vertical list 460 x 400 at y 100 with content 1200 high.
  ScrollRect* LoadList(bool inertia = false) {
    ScrollRect* scroll = nullptr;
    LoadCanvas([&](GameObject* canvas) {
      scroll = AddScroll(canvas, "List", Box(0, 100, 460, 400), {460, 1200}, false, true);
      // Off unless asked for, so that content stays exactly where a gesture leaves it. Tests that
      // call AddScroll directly get the view's own default, under which it glides.
      scroll->inertia = inertia;
    });
    return scroll;
  }
  static Vec2 ContentAt(const ScrollRect* s) { return s->content->rect->AnchoredPosition(); }
  // A wheel turn of `notches` over `at`, spread over `events` frames.
  static void Wheel(Vec2 at, Vec2 notches, int events = 1) {
    // One event a frame in equal parts: 3.75 notches over 5 events are 0.75 a frame.
    for (int i = 0; i < events; ++i) {
      Input::Scroll(at, notches * (1.0f / static_cast<float>(events)));
      Frames(1);
    }
  }
  const Vec2 inList{230, 300};
};

TEST_F(ScrollViewTest, DragMovesTheContentWithThePointerAlongItsDirectionOnly) {
  ScrollRect* list = LoadList();
  std::vector<Vec2> changes;
  auto subscription = list->onValueChanged.Subscribe([&](Vec2 p) { changes.push_back(p); });
  DragBy(inList, {30, -200}, 10);
  Frames(1);
  EXPECT_EQ(ContentAt(list), (Vec2{0, 200})) << "the whole way, the drag threshold included";
  // The content can travel 1200 - 400 = 800, and 1 is the top: 1 - 200 / 800 = 0.75. The 30
  // sideways has no effect.
  EXPECT_NEAR(list->verticalNormalizedPosition(), 0.75f, 1e-5);
  ASSERT_FALSE(changes.empty());
  EXPECT_NEAR(changes.back().y, 0.75f, 1e-5);
  EXPECT_EQ(list->velocity(), Vec2{}) << "no inertia";

  changes.clear();
  Frames(3);
  EXPECT_TRUE(changes.empty()) << "raised only when the content moves";

  AutomationDriver driver;
  EXPECT_EQ(driver.Execute({{"cmd", "drag"}, {"path", "Canvas/List"}, {"dy", -300}, {"seconds", 0.5}}),
            (Json{{"ok", true}}));
  // 200 from the first drag plus 300 from this one.
  EXPECT_EQ(ContentAt(list), (Vec2{0, 500}));
}

TEST_F(ScrollViewTest, FlickGlidesOnAndSlowsByTheDecelerationRatePerSecond) {
  ScrollRect* list = nullptr;
  LoadCanvas([&](GameObject* canvas) {
    // So high that the glide cannot reach the end, which would change the speeds measured below.
    list = AddScroll(canvas, "List", Box(0, 100, 460, 400), {460, 100000}, false, true);
  });
  DragBy(inList, {0, -300}, 5);  // 60 pixels a frame
  const float released = ContentAt(list).y;
  EXPECT_GT(released, 300) << "glides from the frame of the release";
  const float v0 = list->velocity().y;
  EXPECT_GT(v0, 1000) << "the speed of the last frames, smoothed";
  EXPECT_LT(v0, 3600);

  Frames(60);
  // 60 frames are one second, after which 0.135 of the speed is left. The distance covered in that
  // second is about 0.43 * v0, so the bound of 0.3 below leaves room for stepping in frames.
  EXPECT_NEAR(list->velocity().y / v0, 0.135, 1e-3);
  EXPECT_GT(ContentAt(list).y, released + v0 * 0.3f);
  Frames(600);
  // Decay by a factor alone would leave a tiny speed after these ten seconds. The exact zero
  // requires the view to cut it off, and the content then rests.
  EXPECT_EQ(list->velocity(), Vec2{});
  const float rest = ContentAt(list).y;
  Frames(5);
  EXPECT_EQ(ContentAt(list).y, rest);

  // A touch stops the glide.
  list->SetVelocity({0, 2000});
  Frames(2);
  Press(inList);
  EXPECT_EQ(list->velocity(), Vec2{});
  Release(inList);
}

TEST_F(ScrollViewTest, PullPastTheEdgeFollowsTheMovementType) {
  using M = ScrollRect::MovementType;
  struct Case {
    const char* name;
    M type;
    float duringMin, duringMax, after;
  };
  // Pulled 150 down from the top.
  const std::vector<Case> cases = {
      {"clamped stops at the edge", M::Clamped, 0, 0, 0},
      {"elastic gives a little and springs back", M::Elastic, -100, -20, 0},
      {"unrestricted follows", M::Unrestricted, -150, -150, -150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollRect* list = LoadList();
    list->movementType = c.type;
    Press(inList);
    // Five moves of 30 down the screen pull the content from 0 towards -150, past its top edge.
    // The list has no inertia, so the elastic case also shows that springing back does not depend
    // on it.
    for (int i = 1; i <= 5; ++i) MoveTo(inList + Vec2{0, 30.0f * i});
    EXPECT_GE(ContentAt(list).y, c.duringMin);
    EXPECT_LE(ContentAt(list).y, c.duringMax);
    Release(inList + Vec2{0, 150});
    Frames(60);
    EXPECT_NEAR(ContentAt(list).y, c.after, 0.01);
  }
}

TEST_F(ScrollViewTest, NormalizedPositionPlacesTheContentBetweenItsEnds) {
  struct Case {
    const char* name;
    bool horizontal;
    float value;
    Vec2 content;
  };
  // A vertical content 1200 high and a horizontal one 1000 wide, in a 460 x 400 view.
  const std::vector<Case> cases = {
      {"top", false, 1, {0, 0}},
      {"bottom", false, 0, {0, 800}},
      {"a quarter up", false, 0.25f, {0, 600}},
      {"left", true, 0, {0, 0}},
      {"half way right", true, 0.5f, {-270, 0}},
      {"right", true, 1, {-540, 0}},
  };
  // The travel is 1200 - 400 = 800 down or 1000 - 460 = 540 across. Vertically 1 is the top, so
  // 0.25 gives (1 - 0.25) * 800 = 600; horizontally 0 is the left, so 0.5 gives -0.5 * 540 = -270.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollRect* scroll = nullptr;
    LoadCanvas([&](GameObject* canvas) {
      scroll = AddScroll(canvas, "View", Box(0, 100, 460, 400), c.horizontal ? Vec2{1000, 400} : Vec2{460, 1200},
                         c.horizontal, !c.horizontal);
    });
    // A speed on both axes beforehand, so that the zero checked at the end comes from setting the
    // position.
    scroll->SetVelocity({50, 50});
    if (c.horizontal) {
      scroll->SetHorizontalNormalizedPosition(c.value);
      EXPECT_NEAR(scroll->horizontalNormalizedPosition(), c.value, 1e-5);
    } else {
      scroll->SetVerticalNormalizedPosition(c.value);
      EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.value, 1e-5);
    }
    EXPECT_EQ(ContentAt(scroll), c.content);
    EXPECT_EQ(c.horizontal ? scroll->velocity().x : scroll->velocity().y, 0) << "setting the position stops it";
  }
}

TEST_F(ScrollViewTest, DragAcrossANestedViewMovesTheEnclosingOne) {
  struct Case {
    const char* name;
    bool outerHorizontal;
    Vec2 drag;
    bool innerMoves;
  };
  // A pager of pages side by side holding a vertical list, and a vertical page holding a horizontal strip.
  const std::vector<Case> cases = {
      {"along the list", true, {10, -120}, true},
      {"across the list", true, {-120, 10}, false},
      {"along the strip", false, {-120, 10}, true},
      {"across the strip", false, {10, -120}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollRect* outer = nullptr;
    ScrollRect* inner = nullptr;
    LoadCanvas([&](GameObject* canvas) {
      const Vec2 outerSize = c.outerHorizontal ? Vec2{1380, 959} : Vec2{460, 3000};
      outer = AddScroll(canvas, "Outer", Box(0, 0, 460, 959), outerSize, c.outerHorizontal, !c.outerHorizontal);
      // The inner view scrolls across the outer one's direction. Both have far more travel than
      // the 120 of the drag and are pulled away from their starting edge, so no edge shortens the
      // result.
      const Vec2 innerSize = c.outerHorizontal ? Vec2{460, 3000} : Vec2{1380, 300};
      inner =
          AddScroll(outer->content, "Inner", Box(0, 100, 460, 300), innerSize, !c.outerHorizontal, c.outerHorizontal);
      outer->inertia = inner->inertia = false;
    });
    Press({230, 250});
    // The larger part of the movement decides who gets the drag: {5, -60} counts as vertical. The
    // choice must stand while the drag lasts and be cleared by the release.
    MoveTo(Vec2{230, 250} + c.drag * 0.5f);
    EXPECT_EQ(inner->RoutesDragToParent(), !c.innerMoves);
    Release(Vec2{230, 250} + c.drag);
    EXPECT_FALSE(inner->RoutesDragToParent());
    const Vec2 moved{c.drag.x, -c.drag.y};  // screen y down, canvas y up
    const Vec2 outerMoved = c.outerHorizontal ? Vec2{moved.x, 0} : Vec2{0, moved.y};
    const Vec2 innerMoved = c.outerHorizontal ? Vec2{0, moved.y} : Vec2{moved.x, 0};
    EXPECT_EQ(ContentAt(inner), c.innerMoves ? innerMoved : Vec2{});
    EXPECT_EQ(ContentAt(outer), c.innerMoves ? Vec2{} : outerMoved);
  }
}

TEST_F(ScrollViewTest, WheelPutsTheContentWhereTheSameDragWouldWithinTheSameBounds) {
  using M = ScrollRect::MovementType;
  struct Case {
    const char* name;
    M type;
    float startY;   // content position before
    float notches;  // > 0 towards the top
  };
  // 40 units a notch: 3.75 notches pull as far as a drag of 150.
  const std::vector<Case> cases = {
      {"down the list", M::Elastic, 0, -3.75f},
      {"back up", M::Elastic, 500, 3.75f},
      {"past the top, elastic", M::Elastic, 0, 3.75f},
      {"past the bottom, elastic", M::Elastic, 800, -3.75f},
      {"past the top, clamped", M::Clamped, 0, 3.75f},
      {"past the bottom, clamped", M::Clamped, 700, -3.75f},
      {"past the top, unrestricted", M::Unrestricted, 0, 3.75f},
  };
  // Each case runs twice from the same start, first as a drag (index 0), then as a wheel turn
  // (index 1). The drag serves as the reference, so the table needs no expected positions. "Back
  // up" moves from 500 to 350; "past the bottom, clamped" aims for 850 and stops at 800.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> during, after;
    for (bool wheel : {false, true}) {
      ScrollRect* list = LoadList();
      list->movementType = c.type;
      list->content->rect->SetAnchoredPosition({0, c.startY});
      const float pull = c.notches * list->scrollSensitivity;  // canvas units, y up
      if (wheel) {
        Wheel(inList, {0, c.notches}, 5);
      } else {
        Press(inList);
        for (int i = 1; i <= 5; ++i) MoveTo(inList + Vec2{0, pull * static_cast<float>(i) / 5});
      }
      during.push_back(ContentAt(list).y);
      // Only the drag has a release. The wheel gesture ends by itself when no turn follows for a
      // while, which the 60 frames allow for.
      if (!wheel) Release(inList + Vec2{0, pull});
      Frames(60);
      after.push_back(ContentAt(list).y);
      ResetEngine();
    }
    EXPECT_FLOAT_EQ(during[1], during[0]) << "during the gesture";
    EXPECT_NEAR(after[1], after[0], 0.01) << "once it has settled";
  }
  // The comparison above would also hold if neither gesture left the edge, so this checks that the
  // wheel really pulls past it.
  ScrollRect* list = LoadList();
  Wheel(inList, {0, 3.75f}, 5);
  EXPECT_LT(ContentAt(list).y, 0) << "elastic past the top while the wheel turns";
  Frames(60);
  EXPECT_NEAR(ContentAt(list).y, 0, 0.01) << "and back at the edge after the pause";
}

TEST_F(ScrollViewTest, WheelGesturesGlideOnAfterTheirPauseAsAFlickDoes) {
  ScrollRect* list = nullptr;
  LoadCanvas([&](GameObject* canvas) {
    list = AddScroll(canvas, "List", Box(0, 100, 460, 400), {460, 100000}, false, true);
  });
  // A touchpad's steady two-finger scroll: half a notch (20 units) a frame.
  Wheel(inList, {0, -5}, 10);
  EXPECT_EQ(ContentAt(list).y, 200) << "followed the wheel exactly";
  EXPECT_TRUE(list->IsWheeling());
  Frames(3);
  EXPECT_EQ(ContentAt(list).y, 200) << "held still within the pause, as a finger resting";
  // Three frames without a turn must keep the gesture alive, and seven in all must end it.
  Frames(4);
  EXPECT_FALSE(list->IsWheeling()) << "the pause ends the gesture";
  // 20 units a frame are 1200 a second, the upper limit here; the resting frames bring the speed
  // below that.
  const float v0 = list->velocity().y;
  EXPECT_GT(v0, 200) << "with the speed it had, slowed by the resting frames";
  EXPECT_LT(v0, 1200);
  const float released = ContentAt(list).y;
  Frames(60);
  EXPECT_NEAR(list->velocity().y / v0, 0.135, 0.01) << "slowed by the deceleration rate per second";
  EXPECT_GT(ContentAt(list).y, released + v0 * 0.3f);
  Frames(600);
  EXPECT_EQ(list->velocity(), Vec2{});

  // A wheel during the glide stops it first, as a touch does.
  list->SetVelocity({0, 2000});
  Frames(1);
  const float gliding = ContentAt(list).y;
  Wheel(inList, {0, 1});
  // Exactly one notch of 40 back from where the glide was: the glide must add nothing more in this
  // frame.
  EXPECT_EQ(ContentAt(list).y, gliding - 40);
  EXPECT_LT(list->velocity().y, 0) << "the old glide is gone: the speed is the wheel's own";

  // Without inertia the content stops where the wheel left it.
  list->inertia = false;
  // Lets the previous wheel gesture end, so that `rest` is a settled position and the next turn
  // starts afresh.
  Frames(20);
  const float rest = ContentAt(list).y;
  Wheel(inList, {0, -2}, 4);
  Frames(30);
  EXPECT_EQ(ContentAt(list).y, rest + 80);
}

TEST_F(ScrollViewTest, WheelGoesToTheInnermostViewThatCanScrollThatWay) {
  struct Case {
    const char* name;
    bool outerHorizontal;
    Vec2 innerSize;
    Vec2 notches;
    const char* moves;
  };
  // A vertical list (inner, 460 x 300 at y 100) inside a pager of pages side
  // by side, or a horizontal strip inside a vertical page; over the inner
  // view's child.
  const std::vector<Case> cases = {
      {"vertical over a list in a pager", true, {460, 3000}, {0, -1}, "inner"},
      {"a touchpad's slant goes by its main direction", true, {460, 3000}, {0.4f, -1}, "inner"},
      {"horizontal over a list in a pager", true, {460, 3000}, {1, 0}, "outer"},
      {"vertical over a list too short to scroll", true, {460, 200}, {0, -1}, "none"},
      {"vertical over a strip in a page", false, {1380, 300}, {0, -1}, "outer"},
      {"horizontal over a strip in a page", false, {1380, 300}, {1, 0}, "inner"},
      {"vertical over a short list in a long page", false, {460, 200}, {0, -1}, "outer"},
  };
  // The wheel goes up from the child to the nearest view that scrolls along the main direction and
  // has travel there. A list 200 high in a view of 300 has none, so the turn passes to the
  // vertical page; the pager scrolls only sideways, so there nothing moves. {0.4, -1} counts as
  // vertical, and its sideways part is dropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollRect* outer = nullptr;
    ScrollRect* inner = nullptr;
    LoadCanvas([&](GameObject* canvas) {
      const Vec2 outerSize = c.outerHorizontal ? Vec2{1380, 959} : Vec2{460, 3000};
      outer = AddScroll(canvas, "Outer", Box(0, 0, 460, 959), outerSize, c.outerHorizontal, !c.outerHorizontal);
      const bool strip = c.innerSize.x > 460;
      inner = AddScroll(outer->content, "Inner", Box(0, 100, 460, 300), c.innerSize, strip, !strip);
      AddImage(inner->content, "Row", Box(0, 0, 460, 100));
      outer->inertia = inner->inertia = false;
    });
    // Makes sure the wheel lands on the row, a plain image inside the list, so that the turn has
    // to find its way up to a view.
    ASSERT_EQ(TopAt({230, 150}), "Row");
    Wheel({230, 150}, c.notches, 2);
    Frames(10);
    const std::string moved = ContentAt(inner) != Vec2{} ? "inner" : ContentAt(outer) != Vec2{} ? "outer" : "none";
    EXPECT_EQ(moved, c.moves);
    // `moved` names the inner view even if both have moved, so that must be ruled out separately.
    EXPECT_TRUE(ContentAt(inner) == Vec2{} || ContentAt(outer) == Vec2{}) << "one view only";
    if (moved == "inner") {
      EXPECT_EQ(ContentAt(inner), (c.outerHorizontal ? Vec2{0, 40} : Vec2{-40, 0})) << "along the inner view only";
    }
  }
}

TEST_F(ScrollViewTest, ScrollCommandTurnsTheWheelOverAnObject) {
  ScrollRect* list = LoadList();
  AutomationDriver driver;
  EXPECT_EQ(driver.Execute({{"cmd", "scroll"}, {"path", "Canvas/List"}, {"y", -3}}), (Json{{"ok", true}}));
  EXPECT_EQ(ContentAt(list), (Vec2{0, 120})) << "three notches down the list";
  // 1.5 notches up in three steps of half a notch, 20 units each: 120 - 60 = 60.
  EXPECT_EQ(driver.Execute({{"cmd", "scroll"}, {"path", "Canvas/List"}, {"y", 1.5}, {"steps", 3}}),
            (Json{{"ok", true}}));
  EXPECT_EQ(ContentAt(list), (Vec2{0, 60})) << "in fractions, as a touchpad";
  EXPECT_FALSE(driver.Execute({{"cmd", "scroll"}, {"path", "Canvas/Nowhere"}, {"y", 1}})["ok"]);
  // Zero steps are refused as an error, like an unknown path.
  EXPECT_FALSE(driver.Execute({{"cmd", "scroll"}, {"path", "Canvas/List"}, {"steps", 0}})["ok"]);
}

// Routes drags its own way, as a pager does: ignores them while locked and
// notes where each began and ended.
class PagerScroll : public ScrollRect {
 public:
  bool locked = false;
  std::vector<std::string> seen;

  void OnBeginDrag(PointerEventData& data) override {
    if (locked) return;
    ScrollRect::OnBeginDrag(data);
    // Read after the base call, because that is where the view decides whether this drag goes to
    // its parent.
    seen.push_back(RoutesDragToParent() ? "begin handed on" : "begin");
  }
  void OnDrag(PointerEventData& data) override {
    if (!locked) ScrollRect::OnDrag(data);
  }
  void OnEndDrag(PointerEventData& data) override {
    if (locked) return;
    // Read before the base call, which ends the drag and clears the routing; afterwards this would
    // note "end" for a drag handed on as well.
    seen.push_back(RoutesDragToParent() ? "end handed on" : "end");
    ScrollRect::OnEndDrag(data);
  }
};

TEST_F(ScrollViewTest, SubclassReceivesTheDragEventsAndDecidesWhatTheyDo) {
  PagerScroll* pager = nullptr;
  LoadCanvas([&](GameObject* canvas) {
    GameObject* view = AddImage(canvas, "Pager", Box(0, 0, 460, 959));
    pager = view->AddComponent<PagerScroll>();
    pager->vertical = false;
    pager->inertia = false;
    GameObject* content = view->AddChild("Content");
    content->rect = RectTransform{{0, 1}, {0, 1}, {0, 1}, {0, -959}, {1380, 0}};
    pager->content = content;
  });
  // While locked, the whole drag must leave no trace: the content stays and `seen` gets no entry,
  // so the list checked at the end starts with the second drag.
  pager->locked = true;
  DragBy({230, 400}, {-200, 0}, 5);
  EXPECT_EQ(ContentAt(pager), Vec2{});

  pager->locked = false;
  DragBy({230, 400}, {-200, 0}, 5);
  // Across the pager's direction: it is handed on although no enclosing view exists to take it,
  // and the content keeps the -200 from the drag before.
  DragBy({230, 400}, {0, -200}, 5);
  EXPECT_EQ(ContentAt(pager), (Vec2{-200, 0}));
  EXPECT_EQ(pager->seen, (std::vector<std::string>{"begin", "end", "begin handed on", "end handed on"}));
}

}  // namespace
}  // namespace engine::test
