/*
 * Builds small scenes, plays pointer gestures into them and checks which objects receive the
 * events, in what order and with what positions. A test loads a scene through LoadCanvas or Load,
 * acts with helpers such as Press, MoveTo, Release and Tap, then compares click counters or the
 * journal that the probes write to. The journal keeps growing within a test, so a test clears it
 * before a gesture whose events it wants to see alone. The DriverTest cases enter one level
 * higher: they send JSON commands to an AutomationDriver and check its replies as well as the
 * effects in the scene.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/error.h"
#include "engine/driver/automation_driver.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/util/json_record.h"
#include "engine/world/camera.h"
#include "ui_test.h"

namespace engine::test {
namespace {

using EventSystemTest = UiTest;

TEST_F(EventSystemTest, HitTestFindsTheTopmostTargetThatTakesPresses) {
  // A and B overlap around P; B is the later sibling.
  const Vec2 p{200, 200};
  // Each case changes the same two-image canvas through arrange and names the object expected on
  // top at p. A spans 100 to 300 and B spans 150 to 350 on both axes, so (200, 200) lies in both
  // and A is what shows through once B drops out.
  struct Case {
    const char* name;
    std::function<void(GameObject* canvas)> arrange;
    std::string top;
  };
  const std::vector<Case> cases = {
      {"the later sibling is on top", [](GameObject*) {}, "B"},
      {"an image that is no raycast target lets presses through",
       [](GameObject* c) { c->FindChild("B")->GetComponent<Image>()->raycastTarget = false; }, "A"},
      {"an inactive element is not hit", [](GameObject* c) { c->FindChild("B")->SetActive(false); }, "A"},
      {"a disabled image is not hit",
       [](GameObject* c) { c->FindChild("B")->GetComponent<Image>()->SetEnabled(false); }, "A"},
      {"a group that does not block raycasts hides its whole subtree",
       [](GameObject* c) {
         GameObject* b = c->FindChild("B");
         b->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         // InsideB fills B and would be the top hit if the group affected just its own object.
         // Expecting A proves that children are let through as well.
         AddImage(b, "InsideB", RectTransform::Stretch());
       },
       "A"},
      {"a transparent group still blocks",
       [](GameObject* c) { c->FindChild("B")->AddComponent<CanvasGroup>()->alpha = 0; }, "B"},
      {"a text is a target",
       [](GameObject* c) {
         GameObject* label = c->AddChild("Label");
         label->rect = Box(150, 190, 100, 20);
         label->AddComponent<Text>("label");
       },
       "Label"},
      {"a text can let presses through",
       [](GameObject* c) {
         GameObject* label = c->AddChild("Label");
         label->rect = Box(150, 190, 100, 20);
         label->AddComponent<Text>("label")->raycastTarget = false;
       },
       "B"},
      {"a child outside its mask is not hit",
       [](GameObject* c) {
         GameObject* mask = c->AddChild("Mask");
         mask->rect = Box(0, 0, 100, 100);
         mask->AddComponent<RectMask>();
         // Clipped reaches from 50 to 350 and so contains p, but its mask ends at 100. Without the
         // mask check it would win over B as the later element.
         AddImage(mask, "Clipped", Box(50, 50, 300, 300));
       },
       "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The canvas is built anew for each case because arrange alters it, and a disabled or
    // regrouped B must not leak into the next case.
    GameObject* canvas = LoadCanvas([](GameObject* canvas) {
      AddImage(canvas, "A", Box(100, 100, 200, 200));
      AddImage(canvas, "B", Box(150, 150, 200, 200));
    });
    c.arrange(canvas);
    EXPECT_EQ(TopAt(p), c.top);
  }
  // Inside the mask the child is hit.
  GameObject* canvas = LoadCanvas([](GameObject*) {});
  GameObject* mask = canvas->AddChild("Mask");
  mask->rect = Box(0, 0, 100, 100);
  mask->AddComponent<RectMask>();
  // The same geometry as the masked case above, now without A and B: (60, 60) is inside both mask
  // and child, while (200, 200) is inside the child alone and must hit nothing, which TopAt
  // reports as an empty string.
  AddImage(mask, "Clipped", Box(50, 50, 300, 300));
  EXPECT_EQ(TopAt({60, 60}), "Clipped");
  EXPECT_EQ(TopAt({200, 200}), "");

  // A canvas of higher sorting order is on top though drawn first.
  Load([](Scene& scene) {
    // Order 1 is added first on purpose. If the order of the roots decided, the later Image0 would
    // be on top, so Image1 can win through sortingOrder alone.
    for (int order : {1, 0}) {
      auto root = GameObject::Create("Canvas" + std::to_string(order));
      root->rect = RectTransform::Stretch();
      root->AddComponent<Canvas>()->sortingOrder = order;
      AddImage(root.get(), "Image" + std::to_string(order), Box(100, 100, 200, 200));
      scene.AddRoot(std::move(root));
    }
  });
  EXPECT_EQ(TopAt(p), "Image1");
}

TEST_F(EventSystemTest, ButtonClicksOnlyWhenPressedAndReleasedOnIt) {
  // A case may alter the canvas in arrange, then act gets the centres of OK, Other and OK's label.
  // Only the clicks on OK vary between cases; Other must stay at zero throughout.
  struct Case {
    const char* name;
    std::function<void(GameObject* canvas)> arrange;
    std::function<void(Vec2 ok, Vec2 other, Vec2 label)> act;
    int okClicks;
  };
  const std::vector<Case> cases = {
      {"a tap", [](GameObject*) {}, [](Vec2 ok, Vec2, Vec2) { Tap(ok); }, 1},
      {"press and release within one frame", [](GameObject*) {},
       [](Vec2 ok, Vec2, Vec2) {
         // Both calls come before a single frame runs, so the press and its release have to be
         // handled in that one frame without losing either.
         Input::PointerDown(ok);
         Input::PointerUp(ok);
         Frames(1);
       },
       1},
      {"a tap on its label bubbles up to it", [](GameObject*) {}, [](Vec2, Vec2, Vec2 label) { Tap(label); }, 1},
      {"released over another button", [](GameObject*) {},
       [](Vec2 ok, Vec2 other, Vec2) {
         Press(ok);
         Release(other);
       },
       0},
      {"wandering off and back before the release", [](GameObject*) {},
       [](Vec2 ok, Vec2 other, Vec2) {
         // Nothing in this canvas handles drags, so the long move does not take the press away
         // from OK, and coming back before the release still clicks. With a drag handler above the
         // button the outcome differs, as the list test below shows.
         Press(ok);
         MoveTo(other);
         Release(ok);
       },
       1},
      {"pressed elsewhere and released on it", [](GameObject*) {},
       [](Vec2 ok, Vec2 other, Vec2) {
         Press(other);
         Release(ok);
       },
       0},
      {"not interactable", [](GameObject* c) { c->Find("Panel/OK")->GetComponent<Button>()->interactable = false; },
       [](Vec2 ok, Vec2, Vec2) { Tap(ok); }, 0},
      {"inside a group that is not interactable",
       [](GameObject* c) { c->FindChild("Panel")->AddComponent<CanvasGroup>()->interactable = false; },
       [](Vec2 ok, Vec2, Vec2) { Tap(ok); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int okClicks = 0;
    int otherClicks = 0;
    GameObject* canvas = LoadCanvas([&](GameObject* canvas) {
      GameObject* panel = canvas->AddChild("Panel");
      panel->rect = RectTransform::Stretch();
      GameObject* ok = AddImage(panel, "OK", Box(100, 100, 200, 80));
      ok->AddComponent<Button>()->AddListener([&] { ++okClicks; });
      GameObject* label = ok->AddChild("Label");
      label->rect = Box(20, 20, 40, 20);
      label->AddComponent<Text>("OK");
      // Other has its own counter so that a click delivered to the wrong button is noticed and not
      // just missing from OK.
      AddImage(panel, "Other", Box(100, 300, 200, 80))->AddComponent<Button>()->AddListener([&] { ++otherClicks; });
    });
    c.arrange(canvas);
    c.act(Centre(canvas->Find("Panel/OK")), Centre(canvas->Find("Panel/Other")),
          Centre(canvas->Find("Panel/OK/Label")));
    EXPECT_EQ(okClicks, c.okClicks);
    EXPECT_EQ(otherClicks, 0);
  }
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlerAndReachEveryHandlerThere) {
  GameObject* canvas = LoadCanvas([this](GameObject* canvas) {
    GameObject* card = AddImage(canvas, "Card", Box(0, 0, 400, 400));
    Probe(card, "Card");
    // A second probe on the same object shows that an event goes to each handler there, in the
    // order they were added, before the next event is sent.
    Probe(card, "Card2");
    AddImage(card, "Icon", Box(10, 10, 50, 50));
    Probe(AddImage(card, "Badge", Box(100, 10, 50, 50)), "Badge");
  });
  // Icon has no handler of its own, so the events climb to Card. Badge, tapped next, handles them
  // itself and Card then hears nothing.
  Tap(Centre(canvas->Find("Card/Icon")));
  EXPECT_EQ(journal, (Journal{"Down Card", "Down Card2", "InitDrag Card", "InitDrag Card2", "Up Card", "Up Card2",
                              "Click Card", "Click Card2"}));

  journal.clear();
  Tap(Centre(canvas->Find("Card/Badge")));
  EXPECT_EQ(journal, (Journal{"Down Badge", "InitDrag Badge", "Up Badge", "Click Badge"}));
}

// A tap's handler that fails is the button's error line, not the end of the
// run: the other handlers of the click still run, and the next tap clicks.
TEST_F(EventSystemTest, AClickHandlerThatThrowsIsLoggedWithItsComponentAndTheNextTapClicks) {
  int clicks = 0;
  GameObject* canvas = LoadCanvas([&](GameObject* canvas) {
    GameObject* save = AddImage(canvas, "Save", Box(100, 100, 200, 80));
    save->AddComponent<Button>()->AddListener([&] {
      // The count goes up before the throw, so the failing first click is counted too and the
      // second tap brings it to 2 without throwing.
      if (++clicks == 1) throw Error("database or disk is full");
    });
    // The probe is added after the button, so its Click entry shows that the exception did not cut
    // off the handlers that follow.
    Probe(save, "Probe");
  });
  Tap(Centre(canvas->Find("Save")));
  EXPECT_EQ(LoggedLinesWith("disk is full"),
            Journal{"<color=red>Button on 'Canvas/Save': database or disk is full</color>"});
  EXPECT_EQ(Only(journal, {"Click"}), Journal{"Click Probe"});
  Tap(Centre(canvas->Find("Save")));
  EXPECT_EQ(clicks, 2);
  // The first tap did log such a line, so this check relies on the earlier LoggedLinesWith call
  // having used it up.
  EXPECT_TRUE(LoggedLinesWith("disk is full").empty());
}

TEST_F(EventSystemTest, PressBecomesADragAfterTheThresholdAndReportsWhereItWent) {
  PointerProbe* probe = nullptr;
  LoadCanvas([&](GameObject* canvas) { probe = Probe(AddImage(canvas, "Pad", Box(0, 0, 460, 959)), "Pad"); });
  const Vec2 from{200, 300};

  // Three steps of 3 pixels add up to 9, just under the 10 at which a press becomes a drag.
  DragBy(from, {0, 9}, 3);
  EXPECT_EQ(Only(journal, {"BeginDrag", "Drag", "EndDrag", "Click"}), (Journal{"Click Pad"})) << "9 pixels is a tap";

  journal.clear();
  // Each step is (30, -40) / 5 = (6, -8), which is 10 pixels long.
  DragBy(from, {30, -40}, 5);  // 10 pixels per frame: the first step reaches the threshold
  // BeginDrag and the first Drag come from the same step, so five steps give five Drag entries.
  // Pad handles both press and drag, so it keeps the press and still gets its Click, which is sent
  // before EndDrag.
  EXPECT_EQ(journal, (Journal{"Down Pad", "InitDrag Pad", "BeginDrag Pad", "Drag Pad", "Drag Pad", "Drag Pad",
                              "Drag Pad", "Drag Pad", "Up Pad", "Click Pad", "EndDrag Pad"}));
  EXPECT_EQ(probe->last.pressPosition, from);
  EXPECT_EQ(probe->last.position, (Vec2{230, 260}));
  // The delta is that of the last step alone, while TotalDelta is measured from the press
  // position.
  EXPECT_EQ(probe->last.delta, (Vec2{6, -8}));
  EXPECT_EQ(probe->last.TotalDelta(), (Vec2{30, -40}));
}

TEST_F(EventSystemTest, DragThatTakesThePressOverReleasesThePressedButtonWithoutAClick) {
  int clicks = 0;
  Button* row = nullptr;
  GameObject* canvas = LoadCanvas([&](GameObject* canvas) {
    GameObject* list = AddImage(canvas, "List", Box(0, 0, 460, 600));
    Probe(list, "List");
    // Row handles presses but not drags, and List handles drags, so a drag started on the row goes
    // to a different object than the press did. That change of owner is what cancels the click.
    row = AddImage(list, "Row", Box(0, 100, 460, 80))->AddComponent<Button>();
    row->AddListener([&] { ++clicks; });
  });
  const Vec2 from = Centre(canvas->Find("List/Row"));
  Press(from);
  EXPECT_TRUE(row->IsPressed());
  // 15 pixels are past the threshold in one move.
  MoveTo(from + Vec2{0, -15});
  EXPECT_FALSE(row->IsPressed()) << "released when the drag began";
  // The row spans 100 to 180 vertically and its centre is at 140, so the release at 110 is still
  // on it. The missing click is therefore due to the drag and not to leaving the row.
  Release(from + Vec2{0, -30});  // still over the row
  EXPECT_EQ(clicks, 0);
  // There is no "Down List" although List also takes presses: the row's button was nearer and
  // stopped the press from bubbling further.
  EXPECT_EQ(Only(journal, {"Down", "Click", "BeginDrag", "EndDrag"}), (Journal{"BeginDrag List", "EndDrag List"}));
}

TEST_F(EventSystemTest, PressOnAnElementTornDownMeanwhileReachesNothingAfterwards) {
  GameObject* canvas =
      LoadCanvas([this](GameObject* canvas) { Probe(AddImage(canvas, "Card", Box(0, 0, 200, 200)), "Card"); });
  const Vec2 p{100, 100};
  Press(p);
  // The card goes away while the pointer is still down on it, so the press now refers to an object
  // that no longer exists.
  GameObject::Destroy(canvas->FindChild("Card"));
  Frames(1);
  // A new element in its place, likely at the old one's address.
  Probe(AddImage(canvas, "Card", Box(0, 0, 200, 200)), "New");
  // Drops what the old card recorded at the press, so that anything found below was sent after the
  // teardown.
  journal.clear();
  // The move is far beyond the drag threshold and ends on the new card, so a press that was still
  // remembered would show up as a drag, an up or a click.
  MoveTo({150, 150});
  Release({150, 150});
  EXPECT_EQ(journal, Journal{});
  // A fresh press must work as usual, which shows that the abandoned one left nothing behind that
  // blocks the pointer.
  Tap(p);
  EXPECT_EQ(Count(journal, "Click New"), 1);
}

// Adds a driver to the UI fixture, with one instance per test, so settings such as backgroundStep
// do not carry over from one test to the next.
class DriverTest : public UiTest {
 protected:
  Json Run(const Json& command) { return driver.Execute(command); }
  AutomationDriver driver;
};

TEST_F(DriverTest, TapPressesAtTheCentreThroughTheEventSystem) {
  int clicks = 0;
  GameObject* canvas = LoadCanvas([&](GameObject* canvas) {
    GameObject* ok = AddImage(canvas, "OK", Box(100, 100, 200, 80));
    ok->AddComponent<Button>()->AddListener([&] { ++clicks; });
    GameObject* label = ok->AddChild("Label");
    // The label fills the button, so a tap found by the text "Proceed" lands on the label and has
    // to bubble up to reach the button's listener.
    label->rect = RectTransform::Stretch();
    label->AddComponent<Text>("Proceed");
    GameObject* off = AddImage(canvas, "Off", Box(100, 300, 200, 80));
    off->AddComponent<Button>()->interactable = false;
    GameObject* toggle = AddImage(canvas, "Toggle", Box(100, 500, 80, 40));
    toggle->AddComponent<Toggle>();
  });

  EXPECT_EQ(Run({{"cmd", "tap"}, {"path", "Canvas/OK"}}), (Json{{"ok", true}}));
  EXPECT_EQ(Run({{"cmd", "tap"}, {"text", "Proceed"}}), (Json{{"ok", true}}));
  EXPECT_EQ(clicks, 2);

  EXPECT_EQ(Run({{"cmd", "tap"}, {"path", "Canvas/Toggle"}}), (Json{{"ok", true}}));
  EXPECT_TRUE(canvas->FindChild("Toggle")->GetComponent<Toggle>()->isOn()) << "a widget without a button";

  EXPECT_EQ(Run({{"cmd", "tap"}, {"path", "Canvas/Off"}})["error"], "the button is not interactable");

  // Something laid over the button takes the press: the tap says so and clicks nothing.
  AddImage(canvas, "Sheet", Box(0, 0, 460, 959));
  const Json covered = Run({{"cmd", "tap"}, {"path", "Canvas/OK"}});
  EXPECT_EQ(covered["ok"], false);
  EXPECT_EQ(covered["error"], "Canvas/OK is covered by Canvas/Sheet");
  EXPECT_EQ(clicks, 2);
}

TEST_F(DriverTest, TapClicksAButtonThatHasNoRectangleOnTheScreen) {
  int clicks = 0;
  Load([&](Scene& scene) {
    // Loose has no canvas, image or rectangle, so there is no point to press. The command must
    // still report success and click exactly once.
    scene.AddRoot(GameObject::Create("Loose"))->AddComponent<Button>()->AddListener([&] { ++clicks; });
  });
  EXPECT_EQ(Run({{"cmd", "tap"}, {"path", "Loose"}}), (Json{{"ok", true}}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(DriverTest, DragMovesThePointerOverTheGivenTimeThenReleases) {
  PointerProbe* probe = nullptr;
  LoadCanvas([&](GameObject* canvas) { probe = Probe(AddImage(canvas, "Pad", Box(0, 0, 460, 959)), "Pad"); });
  const double start = Time::time();
  EXPECT_EQ(Run({{"cmd", "drag"}, {"path", "Canvas/Pad"}, {"dx", 120}, {"dy", -60}, {"seconds", 0.5}}),
            (Json{{"ok", true}}));
  // The drag starts at the pad's centre, (460 / 2, 959 / 2).
  EXPECT_EQ(probe->last.pressPosition, (Vec2{230, 479.5f}));
  EXPECT_EQ(probe->last.TotalDelta(), (Vec2{120, -60}));
  // Time here is virtual and advances by whole frames, which is why such tight tolerances hold:
  // the press comes one frame after the command starts and the drag ends 0.5 seconds after the
  // press.
  EXPECT_NEAR(probe->at["Down"], start + Time::VirtualFrame, 1e-9);
  EXPECT_NEAR(probe->at["EndDrag"] - probe->at["Down"], 0.5, 1e-9);
  EXPECT_EQ(Count(journal, "EndDrag Pad"), 1);

  EXPECT_EQ(Run({{"cmd", "drag"}, {"path", "Canvas/Nowhere"}, {"dx", 10}})["ok"], false);
}

// The tree tells a test which world objects a tap can reach: those the main camera
// shows on the screen, by their world position, where no screen control lies over them.
TEST_F(DriverTest, TheTreeSaysWhichWorldObjectsATapCanReach) {
  Load([&](Scene& scene) {
    scene.AddRoot(GameObject::Create("Camera"))->AddComponent<Camera>()->orthographicSize = 4;
    auto* field = scene.AddRoot(GameObject::Create("Field"));
    // The parent's offset of 3 makes local and world positions disagree. High is at local y 2,
    // inside the view, but at world y 5, above the limit of 4; UnderPicture is at local y -6 but
    // world y -3, which is visible.
    field->transform.position = {0, 3, 0};
    // Half the view is 4 units (480 pixels) high and 4 * 460 / 959 = 1.92 units wide.
    for (const auto& [name, at] : std::vector<std::pair<std::string, Vec3>>{{"Near", {1.5f, -3, 0}},
                                                                            {"Wide", {2.5f, -3, 0}},
                                                                            {"High", {0, 2, 0}},
                                                                            {"UnderButton", {0, -3, 0}},
                                                                            {"UnderPicture", {0, -6, 0}}}) {
      field->AddChild(name)->transform.position = at;
    }
    auto canvas = GameObject::Create("Canvas");
    canvas->rect = RectTransform::Stretch();
    canvas->AddComponent<Canvas>();
    // Button covers the middle of the screen, (230, 479.5), where UnderButton at world (0, 0)
    // appears.
    AddImage(canvas.get(), "Button", Box(200, 450, 60, 60))->AddComponent<Button>();
    // UnderPicture at world y -3 appears about 3 * 120 = 360 pixels below the middle, near y 839,
    // which is inside this image. The picture has no control on it and so must not count as
    // covering the object.
    AddImage(canvas.get(), "Picture", Box(200, 810, 60, 60));
    scene.AddRoot(std::move(canvas));
  });
  Frames(1);
  const Json field = Run({{"cmd", "tree"}, {"path", "Field"}}).at("tree").at(0);
  std::map<std::string, bool> tappable;
  for (const auto& point : field.at("children")) tappable[point.at("name")] = point.at("tappable");
  EXPECT_EQ(tappable,
            (std::map<std::string, bool>{
                {"Near", true}, {"Wide", false}, {"High", false}, {"UnderButton", false}, {"UnderPicture", true}}));
  // The tree's answer and the tap itself must agree, so each object is really tapped and the
  // result compared with its flag. A reply without "ok" counts as a failure.
  for (const auto& [name, reachable] : tappable) {
    EXPECT_EQ(Run({{"cmd", "tap"}, {"path", "Field/" + name}}).value("ok", false), reachable) << name;
  }
  EXPECT_EQ(Run({{"cmd", "tap"}, {"path", "Field/Wide"}})["error"], "Field/Wide is off the screen");
  EXPECT_EQ(Run({{"cmd", "tap"}, {"path", "Field/UnderButton"}})["error"],
            "Field/UnderButton is covered by Canvas/Button");
}

// Counts the frames a scene object receives. It keeps a reference to the caller's integer, which
// must therefore outlive the last frame that updates this component.
class FrameCounter : public Component {
 public:
  explicit FrameCounter(int& updates) : updates_(updates) {}

 protected:
  void Update() override { ++updates_; }

 private:
  int& updates_;
};

// As on a phone, a paused application gets no frames: only the background
// step is given their time, until it resumes.
TEST_F(DriverTest, APausedApplicationGetsNoFramesButTheBackgroundStepGetsTheirTime) {
  int updates = 0;
  Load([&](Scene& scene) { scene.AddRoot(GameObject::Create("Counter"))->AddComponent<FrameCounter>(updates); });
  double background = 0;
  // Adds up the seconds it is handed, so the checks do not depend on how the driver splits the
  // time into steps.
  driver.backgroundStep = [&](double seconds) { background += seconds; };
  Run({{"cmd", "frames"}, {"n", 2}});
  const int before = updates;
  // Without at least one counted frame, the check that the count stands still during the pause
  // would pass for a counter that never worked, so the test stops here.
  ASSERT_GT(before, 0);
  EXPECT_EQ(background, 0);

  const double start = Time::time();
  EXPECT_EQ(Run({{"cmd", "app"}, {"event", "pause"}}), (Json{{"ok", true}}));
  Run({{"cmd", "advance"}, {"seconds", 1}});
  EXPECT_EQ(updates, before);
  EXPECT_NEAR(background, 1, 1e-9);
  // The clock still moves by the full second; the pause withholds frames, not time.
  EXPECT_NEAR(Time::time() - start, 1, 1e-9);

  EXPECT_EQ(Run({{"cmd", "app"}, {"event", "resume"}}), (Json{{"ok", true}}));
  Run({{"cmd", "frames"}, {"n", 3}});
  EXPECT_EQ(updates, before + 3);
  // The total staying at 1 shows that the background step stops receiving time once frames run
  // again.
  EXPECT_NEAR(background, 1, 1e-9);
}

}  // namespace
}  // namespace engine::test
