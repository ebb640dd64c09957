// The pager on the real frame loop, dragged through the engine's event
// system: page layout, the page a drag ends on, the glide, the lock, which
// page contents stay active, drags handed to an enclosing list, and the dots
// and tabs that follow the page.
#include "app/ui/paged_scroll_view.h"

#include <functional>
#include <string>
#include <vector>

#include "app/ui/paged_scroll_bullet.h"
#include "app/ui/paged_scroll_navigation_button.h"
#include "app/ui/scroll_view_ex.h"
#include "engine/core/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_mask.h"
#include "scene_test_fixture.h"

namespace {

using apptest::SceneTestFixture;
using engine::GameObject;
using engine::Vec2;

// A rectangle from the parent's top left corner, y down: left, top, width, height.
engine::RectTransform Box(float x, float y, float w, float h) {
  // Offsets are measured with y up from the top left anchor, hence the signs: Box(30, 100, 400,
  // 500) gives the corners (30, -600) and (430, -100).
  return {{0, 1}, {0, 1}, {0.5f, 0.5f}, {x, -y - h}, {x + w, -y}};
}

GameObject* AddImage(GameObject* parent, const std::string& name, engine::RectTransform rect) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  object->AddComponent<engine::Image>();
  return object;
}

// A pager of `pages` pages, 400 x 500 at (30, 100) on a canvas of the screen's
// size (one canvas unit per pixel); each page holds a child "Content".
app::PagedScrollView* AddPager(GameObject* parent, int pages, bool horizontal) {
  // The centre of this rectangle is inPager, so the two have to change together.
  auto* object = AddImage(parent, "Pager", Box(30, 100, 400, 500));
  object->AddComponent<engine::RectMask>();
  auto* view = object->AddComponent<app::ScrollViewEx>();
  view->horizontal = horizontal;
  view->vertical = !horizontal;
  auto* pager = object->AddComponent<app::PagedScrollView>();
  auto* content = object->AddChild("Content");
  // Stretched over the viewport with the pivot at its top left corner, so the anchored position is
  // zero while page 0 shows, and the offsets hold only the length beyond the viewport.
  content->rect = engine::RectTransform{{0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}};
  view->content = content;
  for (int i = 0; i < pages; ++i) {
    // The pages start out stretched; the tests expect the pager itself to give them a top left
    // anchor, a size and a place.
    AddImage(content, "Page" + std::to_string(i), engine::RectTransform::Stretch())->AddChild("Content");
  }
  return pager;
}

class PagedScrollViewTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    // The event system is a single shared instance, so it is reset to keep a press or drag of one
    // test out of the next.
    engine::EventSystem::Instance().Reset();
  }
  void TearDown() override {
    engine::Input::EndFrame();
    SceneTestFixture::TearDown();
  }

  // Loads a canvas holding what build adds, and runs the frame in which it starts.
  void LoadCanvas(const std::function<void(GameObject*)>& build) {
    Load([build](engine::Scene& scene) {
      auto canvas = GameObject::Create("Canvas");
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      // The canvas is filled before it joins the scene, so its components start with the whole
      // tree in place. Raw pointers that build stores stay usable after the move below, which
      // hands over ownership without moving the object.
      build(canvas.get());
      scene.AddRoot(std::move(canvas));
    });
    Frames(1);
  }
  app::PagedScrollView* LoadPager(int pages, bool horizontal = true) {
    app::PagedScrollView* pager = nullptr;
    LoadCanvas([&](GameObject* canvas) { pager = AddPager(canvas, pages, horizontal); });
    // Subscribed only after the first frame, so anything the pager reports while starting is not
    // in raised.
    Listen(pager);
    return pager;
  }
  void Listen(app::PagedScrollView* pager) {
    raised.clear();
    // The subscription is held in the fixture because the callback captures it; a later call
    // replaces the subscription to an earlier pager.
    subscription = pager->OnPageChange.Subscribe([this](int page) { raised.push_back(page); });
  }

  static Vec2 ContentAt(const app::PagedScrollView* pager) {
    return pager->scrollRect()->content->rect->AnchoredPosition();
  }
  static GameObject* Page(const app::PagedScrollView* pager, int i) {
    return pager->scrollRect()->content->Children()[i].get();
  }
  static std::vector<bool> ActiveContents(const app::PagedScrollView* pager) {
    std::vector<bool> active;
    for (const auto& page : pager->scrollRect()->content->Children()) {
      // Looks at each content's own flag, not at whether its parents are active.
      active.push_back(page->Find("Content")->ActiveSelf());
    }
    return active;
  }
  static Vec2 Centre(const GameObject* o) {
    const engine::Rect r = engine::Layout::ScreenRectOf(*o);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // Pressed, moved evenly over `frames` frames and released with the last step.
  static void DragBy(Vec2 from, Vec2 by, int frames) {
    // The press gets a frame of its own, then each step gets one. The release shares the last
    // step's frame, so the pointer never rests before it and the drag lasts about `frames` frames:
    // -120 over 30 frames moves 4 pixels a frame for half a second.
    engine::Input::PointerDown(from);
    Frames(1);
    for (int i = 1; i <= frames; ++i) {
      const Vec2 p = from + by * (static_cast<float>(i) / static_cast<float>(frames));
      engine::Input::PointerMove(p);
      if (i == frames) engine::Input::PointerUp(p);
      Frames(1);
    }
  }
  static void Tap(const GameObject* o) {
    // Press and release arrive in the same frame at the same point, so there is no movement that
    // could count as a drag.
    engine::Input::PointerDown(Centre(o));
    engine::Input::PointerUp(Centre(o));
    Frames(1);
  }

  std::vector<int> raised;
  engine::Subscription subscription;
  // The middle of the pager from AddPager: 30 + 400 / 2 and 100 + 500 / 2.
  const Vec2 inPager{230, 350};
};

TEST_F(PagedScrollViewTest, PagesLieSideBySideAndTheContentSpansThem) {
  struct Case {
    const char* name;
    bool horizontal;
    int pages;
    Vec2 pageStep;    // anchored position of page i is i times this
    Vec2 contentAt2;  // content position that shows page 2
    float span;       // the content's extra length over the viewport
  };
  // The content moves against the page step: page 2 lies at x 800, so the content goes to -800;
  // vertically it lies at y -1000, so the content goes up to 1000. The span is one page less than
  // the total, 3 * 400 and 2 * 500, since the viewport already provides the first.
  const Case cases[] = {
      {"horizontal", true, 4, {400, 0}, {-800, 0}, 1200},
      {"vertical", false, 3, {0, -500}, {0, 1000}, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* pager = LoadPager(c.pages, c.horizontal);
    EXPECT_EQ(pager->currentPagesCount, c.pages);
    for (int i = 0; i < c.pages; ++i) {
      const engine::RectTransform& r = *Page(pager, i)->rect;
      EXPECT_EQ(r.anchorMin, (Vec2{0, 1}));
      EXPECT_EQ(r.anchorMax, (Vec2{0, 1}));
      EXPECT_EQ(r.pivot, (Vec2{0, 1}));
      EXPECT_EQ(r.SizeDelta(), (Vec2{400, 500}));
      EXPECT_EQ(r.AnchoredPosition(), c.pageStep * static_cast<float>(i));
    }
    const engine::RectTransform& content = *pager->scrollRect()->content->rect;
    if (c.horizontal) {
      EXPECT_EQ(content.offsetMax.x, content.offsetMin.x + c.span);
    } else {
      EXPECT_EQ(content.offsetMax.y, content.offsetMin.y + c.span);
    }
    raised.clear();
    // No frame runs between this call and the checks, so the forced turn has to place the content
    // and report the page at once, without a glide.
    pager->GoToPageForce(2);
    EXPECT_EQ(ContentAt(pager), c.contentAt2);
    EXPECT_EQ(engine::Layout::ScreenRectOf(*Page(pager, 2)), engine::Layout::ScreenRectOf(*pager->gameObject()))
        << "page 2 fills the viewport";
    EXPECT_EQ(raised, std::vector<int>{2});
    // Clears the engine so that the next case loads its pager into a fresh scene.
    engine::Engine::Instance().Reset();
  }
}

TEST_F(PagedScrollViewTest, RelayoutAfterANewPageOrANewSizeKeepsTheCurrentPage) {
  auto* pager = LoadPager(4);
  pager->GoToPageForce(2);
  raised.clear();

  // The pager is not told of the new page; the single frame below has to be enough for it to
  // notice and lay the pages out again.
  pager->scrollRect()->content->AddChild("Page4")->AddChild("Content");
  Frames(1);
  EXPECT_EQ(pager->currentPagesCount, 5);
  EXPECT_EQ(Page(pager, 4)->rect->AnchoredPosition(), (Vec2{1600, 0}));
  const engine::RectTransform& content = *pager->scrollRect()->content->rect;
  EXPECT_EQ(content.offsetMax.x - content.offsetMin.x, 1600);
  EXPECT_EQ(ContentAt(pager), (Vec2{-800, 0}));
  // The relayout reports the current page once more although it has not changed, so listeners must
  // cope with a repeated number.
  EXPECT_EQ(raised, std::vector<int>{2});

  // Only the width changes. Page 2 now starts at 2 * 300, so the content has to move from -800 to
  // -600 to keep showing it.
  pager->gameObject()->rect = Box(30, 100, 300, 500);
  Frames(1);
  EXPECT_EQ(Page(pager, 1)->rect->SizeDelta(), (Vec2{300, 500}));
  EXPECT_EQ(ContentAt(pager), (Vec2{-600, 0}));
  EXPECT_EQ(pager->CurrentPage(), 2);
}

TEST_F(PagedScrollViewTest, DragEndsOnThePageItsLengthOrSpeedCallsFor) {
  struct Case {
    const char* name;
    int from;
    float dx;
    int frames;  // at 60 a second
    int to;
    std::vector<int> raised;
  };
  // The viewport is 400 wide, so 30 % is 120 pixels: -119 stays and -120 turns. The slow drags
  // last 30 frames, half a second; the flicks last 12 or 6 frames and turn although 25 pixels are
  // far below that length. Dragging left, a negative dx, goes to the next page. At either end the
  // page number is held in range but still reported.
  const Case cases[] = {
      {"slow drag over 25 % stays", 1, -100, 30, 1, {}},
      {"slow drag just short of 30 % stays", 1, -119, 30, 1, {}},
      {"slow drag of 30 % turns to the next page", 1, -120, 30, 2, {2}},
      {"slow drag of 30 % the other way turns back", 1, 120, 30, 0, {0}},
      {"0.2 s flick of a few pixels turns", 1, -25, 12, 2, {2}},
      {"flick past the last page stays on it and still reports", 3, -80, 6, 3, {3}},
      {"flick before the first page stays on it and still reports", 0, 80, 6, 0, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* pager = LoadPager(4);
    pager->GoToPageForce(c.from);
    raised.clear();
    DragBy(inPager, {c.dx, 0}, c.frames);
    EXPECT_FALSE(pager->isDragging);
    EXPECT_EQ(pager->draggingTime, 0);
    EXPECT_EQ(pager->CurrentPage(), c.to);
    EXPECT_EQ(raised, c.raised);
    // Page and report are checked right after the release; only the content's position needs this
    // time to glide.
    Seconds(0.3);
    EXPECT_EQ(ContentAt(pager), pager->PagePosition(c.to)) << "glided to the page";
    engine::Engine::Instance().Reset();
  }
}

TEST_F(PagedScrollViewTest, GlideEasesToThePageOverAnimationSpeed) {
  for (float speed : {0.3f, 0.6f}) {
    SCOPED_TRACE(speed);
    auto* pager = LoadPager(4);
    pager->AnimationSpeed = speed;
    // Steps at 60 a second, 18 for 0.3 and 36 for 0.6. Adding a half rounds to the nearest number,
    // so a float product just under 18 does not lose a step.
    const int steps = static_cast<int>(speed * 60 + 0.5f);
    pager->GoToPage(1);  // the first step at once
    // GoToPage has already made one step, hence the minus one. For 18 steps, 5 more frames make 6,
    // a third of the way in time: 3/9 - 2/27 = 7/27 of the 400 units. Then 3 frames reach step 9,
    // the half, 8 reach step 17, and the last one lands on the page.
    Frames(steps / 3 - 1);
    EXPECT_NEAR(ContentAt(pager).x, -400 * (7.0f / 27), 1e-3) << "3t² − 2t³ at a third";
    Frames(steps / 2 - steps / 3);
    EXPECT_NEAR(ContentAt(pager).x, -200, 1e-3) << "half way at half the time";
    Frames(steps / 2 - 1);
    EXPECT_GT(ContentAt(pager).x, -400) << "not there a frame early";
    Frames(1);
    EXPECT_EQ(ContentAt(pager), (Vec2{-400, 0}));
    EXPECT_EQ(pager->RunningRoutines(), 0u);

    // A new page stops the glide under way and goes on from where it was.
    pager->GoToPage(0);
    // Leaves the content half way between pages 1 and 0, at about -200. The turn to page 3 then
    // takes a full set of steps from there, and no routine left at the end shows that the first
    // glide was stopped and not left running beside it.
    Frames(steps / 2 - 1);
    pager->GoToPage(3);
    Frames(steps - 1);
    EXPECT_EQ(ContentAt(pager), (Vec2{-1200, 0}));
    EXPECT_EQ(pager->RunningRoutines(), 0u);
    engine::Engine::Instance().Reset();
  }
}

TEST_F(PagedScrollViewTest, LockedPagerIgnoresDragsButCodeStillTurnsIt) {
  auto* pager = LoadPager(4);
  pager->LockedManualPageChange = true;
  // Each of these would turn an unlocked pager: the first by its length, half a page, the second
  // by its speed, 60 pixels in 4 frames.
  DragBy(inPager, {-200, 0}, 10);
  DragBy(inPager, {-60, 0}, 4);
  Seconds(0.3);
  EXPECT_EQ(ContentAt(pager), Vec2{});
  EXPECT_FALSE(pager->isDragging);
  EXPECT_TRUE(raised.empty());

  pager->GoToPage(2);
  Seconds(0.3);
  EXPECT_EQ(ContentAt(pager), (Vec2{-800, 0}));
  EXPECT_EQ(raised, std::vector<int>{2});
}

TEST_F(PagedScrollViewTest, OnlyTheCurrentPageAndItsNeighboursKeepTheirContent) {
  auto* pager = LoadPager(5);
  EXPECT_EQ(ActiveContents(pager), (std::vector<bool>{true, true, false, false, false})) << "at the start";
  struct Case {
    int page;
    std::vector<bool> active;
  };
  // Page 4 is the last and has one neighbour. Page 7 does not exist, and GoToPage does not hold it
  // in range: neither it nor a neighbour is among pages 0 to 4, so no content stays active and the
  // glide runs on to -2800.
  const Case cases[] = {
      {3, {false, false, true, true, true}},
      {4, {false, false, false, true, true}},
      {1, {true, true, true, false, false}},
      {7, {false, false, false, false, false}},
  };
  // Past the last page only the view's own spring would pull it back.
  pager->scrollRect()->movementType = engine::ScrollRect::MovementType::Unrestricted;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    pager->GoToPage(c.page);
    // Checked before any frame runs: the contents switch when the turn begins, so the target page
    // is filled while it glides in.
    EXPECT_EQ(ActiveContents(pager), c.active);
    Seconds(0.3);
    EXPECT_EQ(ContentAt(pager), (Vec2{-400.0f * static_cast<float>(c.page), 0}));
  }

  pager->GoToPageForce(0);
  // Page 3 is switched on by hand so that the drag has something to undo. At 10 % of the width
  // over half a second the drag turns no page, yet the active contents are set again.
  Page(pager, 3)->Find("Content")->SetActive(true);
  DragBy(inPager, {-40, 0}, 30);
  EXPECT_EQ(ActiveContents(pager), (std::vector<bool>{true, true, false, false, false})) << "after a drag too";
}

TEST_F(PagedScrollViewTest, DragAcrossThePagerMovesTheEnclosingListAndLeavesThePagerDragging) {
  app::PagedScrollView* pager = nullptr;
  engine::ScrollRect* list = nullptr;
  LoadCanvas([&](GameObject* canvas) {
    auto* view = AddImage(canvas, "List", Box(0, 0, 460, 959));
    list = view->AddComponent<engine::ScrollRect>();
    // The list scrolls only vertically and the pager only horizontally, so the direction of a drag
    // decides which of them takes it. Without inertia the list stops exactly where the drag ends,
    // which the exact comparison below needs.
    list->horizontal = false;
    list->inertia = false;
    auto* content = view->AddChild("ListContent");
    content->rect = engine::RectTransform{{0, 1}, {0, 1}, {0, 1}, {0, -3000}, {460, 0}};
    list->content = content;
    pager = AddPager(content, 4, true);
  });
  Listen(pager);

  DragBy(inPager, {0, -200}, 20);
  EXPECT_EQ(list->content->rect->AnchoredPosition(), (Vec2{0, 200})) << "the list took the drag";
  EXPECT_EQ(ContentAt(pager), Vec2{});
  EXPECT_TRUE(pager->isDragging) << "a handed-on drag does not end the pager's";
  const float counted = pager->draggingTime;
  // No pointer moves here: the time goes on counting merely because isDragging is still set.
  Seconds(0.5);
  EXPECT_NEAR(pager->draggingTime, counted + 0.5f, 1e-3);

  // The time counted since then makes this quick short drag a slow one: it stays.
  DragBy(inPager, {-40, 0}, 3);
  EXPECT_FALSE(pager->isDragging);
  EXPECT_EQ(pager->draggingTime, 0);
  EXPECT_EQ(pager->CurrentPage(), 0);
  EXPECT_TRUE(raised.empty());

  // The release before this set the time back to zero, so the identical movement now counts as 3
  // frames and passes as a flick.
  DragBy(inPager, {-40, 0}, 3);
  EXPECT_EQ(pager->CurrentPage(), 1) << "counted afresh, the same flick turns the page";
}

TEST_F(PagedScrollViewTest, WheelLeavesThePagesAndScrollsTheListAroundThem) {
  app::PagedScrollView* pager = nullptr;
  engine::ScrollRect* list = nullptr;
  LoadCanvas([&](GameObject* canvas) {
    auto* view = AddImage(canvas, "List", Box(0, 0, 460, 959));
    list = view->AddComponent<engine::ScrollRect>();
    list->horizontal = false;
    list->inertia = false;
    auto* content = view->AddChild("ListContent");
    content->rect = engine::RectTransform{{0, 1}, {0, 1}, {0, 1}, {0, -3000}, {460, 0}};
    list->content = content;
    pager = AddPager(content, 4, true);
  });
  Listen(pager);
  // Sideways notches in both directions come first and must move neither the pager nor the list;
  // only the last, vertical turn has an effect.
  for (const Vec2 notches : {Vec2{-2, 0}, Vec2{2, 0}, Vec2{0, -2}}) {
    engine::Input::Scroll(inPager, notches);
    Frames(1);
  }
  // Half a second more, so that a glide started by the wheel would show in the checks.
  Frames(30);
  EXPECT_EQ(ContentAt(pager), Vec2{}) << "no page turned, none left half way";
  EXPECT_EQ(pager->CurrentPage(), 0);
  EXPECT_TRUE(raised.empty());
  // Two notches move the list by 80, 40 units for each.
  EXPECT_EQ(list->content->rect->AnchoredPosition(), (Vec2{0, 80})) << "the vertical turn scrolled the list";
}

TEST_F(PagedScrollViewTest, DotsAndTabsFollowThePageAndTheStripKeepsTheTabInView) {
  app::PagedScrollView* pager = nullptr;
  std::vector<GameObject*> dots;
  std::vector<GameObject*> tabs;
  GameObject* strip = nullptr;
  LoadCanvas([&](GameObject* canvas) {
    pager = AddPager(canvas, 6, true);
    auto* row = pager->gameObject()->AddChild("Dots");
    row->rect = Box(0, 480, 400, 10);
    for (int i = 0; i < 6; ++i) {
      // The dots share a name and are given no page number, so it is their order in the row that
      // ties each to its page; the same holds for the tabs below.
      dots.push_back(AddImage(row, "Dot", Box(20.0f * static_cast<float>(i), 0, 10, 10)));
      dots.back()->AddComponent<app::PagedScrollBullet>();
    }
    // Pager / strip view / visible area / strip / tabs: six tabs of 100 in an area of 250.
    auto* tabsView = pager->gameObject()->AddChild("TabsView");
    tabsView->rect = Box(0, 0, 400, 40);
    auto* area = AddImage(tabsView, "Viewport", Box(0, 0, 250, 40));
    area->AddComponent<engine::RectMask>();
    strip = area->AddChild("Strip");
    // 600 wide with a top left pivot in an area of 250, so its x can usefully run from 0 down to
    // -350.
    strip->rect = engine::RectTransform{{0, 1}, {0, 1}, {0, 1}, {0, -40}, {600, 0}};
    for (int i = 0; i < 6; ++i) {
      tabs.push_back(AddImage(strip, "Tab", Box(100.0f * static_cast<float>(i), 0, 100, 40)));
      tabs.back()->AddComponent<engine::Button>();
      tabs.back()->AddComponent<app::PagedScrollNavigationButton>();
    }
  });
  Listen(pager);
  auto colour = [](GameObject* o) { return o->GetComponent<engine::Image>()->color; };
  EXPECT_EQ(colour(dots[0]), app::PagedScrollBullet::CurrentColor) << "shown from the start";
  EXPECT_EQ(colour(dots[1]), app::PagedScrollBullet::OtherColor);
  EXPECT_EQ(colour(tabs[0]), app::PagedScrollNavigationButton::CurrentColor) << "lit from the start";
  EXPECT_EQ(colour(tabs[1]), app::PagedScrollNavigationButton::OtherColor);

  Tap(tabs[1]);
  EXPECT_EQ(raised, std::vector<int>{1}) << "a tab goes to its page";

  struct Case {
    int page;
    float stripTarget;
  };
  // With the tab 100 wide and the area 250, a tab is centred with 75 on each side where there is room.
  const Case cases[] = {{1, 25}, {3, 225}, {4, 325}, {5, 350}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // The tap above has already turned to page 1, so the first case checks what the tap did and
    // not a second turn.
    if (c.page != 1) pager->GoToPage(c.page);
    // The colours are compared before more frames run, so they have to change with the page report
    // and not at the end of the glide.
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(colour(dots[i]),
                i == c.page ? app::PagedScrollBullet::CurrentColor : app::PagedScrollBullet::OtherColor);
      EXPECT_EQ(colour(tabs[i]), i == c.page ? app::PagedScrollNavigationButton::CurrentColor
                                             : app::PagedScrollNavigationButton::OtherColor);
    }
    Seconds(0.4);
    // The strip moves left to bring later tabs into view, so its position is the negative of the
    // target.
    EXPECT_FLOAT_EQ(strip->rect->AnchoredPosition().x, -c.stripTarget);
    EXPECT_EQ(strip->rect->AnchoredPosition().y, 0);
  }

  // An inactive tab is neither lit nor brought into view.
  tabs[4]->SetActive(false);
  pager->GoToPage(4);
  Seconds(0.4);
  EXPECT_EQ(colour(tabs[4]), app::PagedScrollNavigationButton::OtherColor);
  EXPECT_EQ(strip->rect->AnchoredPosition().x, 0);
}

}  // namespace
