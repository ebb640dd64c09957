// Fades on the real frame loop: timing of the 0.5-second fades, the panel
// lifecycle built on them, and the back key that closes every open panel.
#include "app/ui/fader.h"

#include <string>
#include <vector>

#include "app/listening/leave_game.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/ui/fader_panel.h"
#include "engine/core/clock.h"
#include "engine/core/object_template.h"
#include "engine/ui/canvas_group.h"
#include "scene_test_fixture.h"

namespace {

using apptest::SceneTestFixture;

// Counts the lifecycle notifications a panel receives.
class ProbePanel : public app::FaderPanel {
 public:
  int shown = 0;
  int closed = 0;

 protected:
  void OnPanelShown() override { ++shown; }
  void OnPanelClose() override { ++closed; }
};

// The lambda captures both flags by value, so the template can be instantiated after this function
// has returned.
engine::ObjectTemplate ProbeTemplate(bool hideOnStart = true, bool handleEscapeClick = true) {
  return engine::ObjectTemplate([=] {
    auto root = engine::GameObject::Create("Probe");
    root->rect = engine::RectTransform::Stretch();
    root->AddComponent<engine::CanvasGroup>();
    root->AddComponent<app::Fader>()->handleEscapeClick = handleEscapeClick;
    root->AddComponent<ProbePanel>()->HideOnStart = hideOnStart;
    return root;
  });
}

// The object must carry a CanvasGroup, as the result is dereferenced directly. Tests compare with
// exactly 0 and 1 because a finished fade lands on those values.
float Alpha(const engine::GameObject* object) { return object->GetComponent<engine::CanvasGroup>()->alpha; }

class FaderTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    Load([this](engine::Scene& scene) { root = scene.AddRoot(engine::GameObject::Create("Root")); });
  }

  ProbePanel* NewPanel(bool hideOnStart = true) {
    // The panel is created as a child of root under the name "Probe", which is how tests can later
    // tell whether it was destroyed.
    return app::FaderPanel::InstantiatePanel(ProbeTemplate(hideOnStart), root)->GetComponent<ProbePanel>();
  }

  // A plain fader, visible, whose notifications are written to calls.
  app::Fader* NewFader() {
    auto* object = root->AddChild("Plain");
    object->AddComponent<engine::CanvasGroup>();
    auto* fader = object->AddComponent<app::Fader>();
    fader->OnFadeInFinished = [this] { calls.push_back("in finished"); };
    fader->OnFadeOutStarted = [this] { calls.push_back("out started"); };
    fader->OnFadeOutFinished = [this] { calls.push_back("out finished"); };
    // One frame runs before the test takes over. It fires no callback, so tests can compare calls
    // from its very first entry.
    Frames(1);
    return fader;
  }

  engine::GameObject* root = nullptr;
  std::vector<std::string> calls;
};

TEST_F(FaderTest, NewPanelStaysHiddenUntilShownThenReportsShownOnceWhenOpaque) {
  auto* panel = NewPanel();
  Seconds(1);
  ASSERT_NE(root->FindChild("Probe"), nullptr) << "hiding at creation must not destroy the panel";
  EXPECT_FALSE(panel->gameObject()->ActiveSelf());
  EXPECT_EQ(Alpha(panel->gameObject()), 0);
  EXPECT_EQ(panel->closed, 0) << "hiding at creation must not notify";

  panel->Show();
  // The frame loop runs at 60 frames per second here: 29 frames are about 0.483 s, just short of
  // the 0.5-second fade, and the 30th completes it.
  Frames(29);
  EXPECT_TRUE(panel->gameObject()->ActiveInHierarchy());
  EXPECT_LT(Alpha(panel->gameObject()), 1);
  EXPECT_EQ(panel->shown, 0);
  Frames(1);
  EXPECT_EQ(Alpha(panel->gameObject()), 1) << "opaque after 0.5 s";
  EXPECT_EQ(panel->shown, 1);
  Seconds(2);
  EXPECT_EQ(panel->shown, 1);
  EXPECT_EQ(panel->closed, 0);
}

TEST_F(FaderTest, PanelWithoutHideOnStartKeepsItsTemplateState) {
  auto* panel = NewPanel(false);
  Frames(2);
  EXPECT_TRUE(panel->gameObject()->ActiveInHierarchy());
  EXPECT_EQ(Alpha(panel->gameObject()), 1);
}

TEST_F(FaderTest, HidePanelReportsClosingAtOnceAndDestroysThePanelHalfASecondLater) {
  auto* panel = NewPanel();
  panel->Show();
  // Longer than the fade-in, so the hiding below starts from full opacity and takes its whole half
  // second.
  Seconds(1);
  panel->HidePanel();
  EXPECT_EQ(panel->closed, 1) << "closing is reported when the fade-out starts";
  Frames(29);
  ASSERT_NE(root->FindChild("Probe"), nullptr);
  EXPECT_GT(Alpha(panel->gameObject()), 0);
  Frames(1);
  EXPECT_EQ(root->FindChild("Probe"), nullptr) << "destroyed 0.5 s after the fade-out began";
}

TEST_F(FaderTest, APanelClosedBeforeItsFadeInShowedAnythingIsRemovedAtOnce) {
  auto* panel = NewPanel();
  panel->Show();
  panel->HidePanel();  // the same frame: still fully transparent
  EXPECT_EQ(panel->closed, 1);
  Frames(1);
  EXPECT_EQ(root->FindChild("Probe"), nullptr) << "an unseen panel must not stay over the screen taking presses";
}

TEST_F(FaderTest, FadeInDuringAFadeOutDoesNotReverseIt) {
  auto* fader = NewFader();
  fader->FadeOut();
  Frames(10);
  // Ignored, because a fade-out is running. The 10 frames before and the 20 after make up the 30
  // of that one fade-out, and "in finished" is never recorded.
  fader->FadeIn();
  Frames(20);
  EXPECT_FALSE(fader->gameObject()->ActiveSelf());
  EXPECT_EQ(Alpha(fader->gameObject()), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"out started", "out finished"}));
}

TEST_F(FaderTest, FadeOutFromTransparentLeavesTheObjectActive) {
  auto* fader = NewFader();
  // The object starts inactive, and it is FadeIn that makes it active again, at opacity 0.
  fader->gameObject()->SetActive(false);
  fader->FadeIn();
  fader->FadeOut();  // stops the fade-in while the opacity is still 0
  Seconds(1);
  EXPECT_TRUE(fader->gameObject()->ActiveSelf());
  EXPECT_EQ(Alpha(fader->gameObject()), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"out started"})) << "neither finished nor deactivated";
}

TEST_F(FaderTest, PreventDisablingKeepsAFadedOutObjectActive) {
  auto* fader = NewFader();
  // With true, the opacity still reaches 0, but the object stays active and "out finished" is not
  // reported.
  fader->FadeOut(true);
  Seconds(1);
  EXPECT_TRUE(fader->gameObject()->ActiveSelf());
  EXPECT_EQ(Alpha(fader->gameObject()), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"out started"}));
}

TEST_F(FaderTest, FadeOutThenFadeInHidesAtOnceAndFadesInFromZero) {
  auto* fader = NewFader();
  fader->FadeOutThenFadeIn();
  // Checked before any frame has run: the hiding, with both of its notifications, happens inside
  // the call itself.
  EXPECT_EQ(calls, (std::vector<std::string>{"out started", "out finished"}));
  EXPECT_TRUE(fader->gameObject()->ActiveSelf());
  Frames(15);
  // 15 of 30 frames is half of a linear fade, so the opacity is 0.5. The tolerance allows for
  // rounding in the summed frame times.
  EXPECT_NEAR(Alpha(fader->gameObject()), 0.5f, 1e-4);
  Frames(15);
  EXPECT_EQ(Alpha(fader->gameObject()), 1);
  EXPECT_EQ(calls.back(), "in finished");
}

TEST_F(FaderTest, ShowForceEndsARunningFadeIn) {
  auto* fader = NewFader();
  // Both entries expected in calls at the end come from this call, since hiding by force also
  // reports the start and the finish.
  fader->HideForce();
  fader->FadeIn();
  Frames(5);
  fader->ShowForce();
  EXPECT_EQ(Alpha(fader->gameObject()), 1);
  Seconds(1);
  EXPECT_EQ(Alpha(fader->gameObject()), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"out started", "out finished"})) << "the stopped fade-in never finishes";
}

TEST_F(FaderTest, ToggleFadesOutWhenActiveAndInWhenNot) {
  auto* fader = NewFader();
  fader->Toggle();
  Seconds(0.5);
  EXPECT_FALSE(fader->gameObject()->ActiveSelf());
  fader->Toggle();
  Seconds(0.5);
  EXPECT_TRUE(fader->gameObject()->ActiveSelf());
  EXPECT_EQ(Alpha(fader->gameObject()), 1);
}

// The back key in the main scene, with its close-application counter.
class BackKeyTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    Load(app::BuildMainScene);
    // Loading the scene is what sets this instance, so it can only be read after Load.
    panels = app::PanelsWrapper::Instance;
    ASSERT_NE(panels, nullptr);
    // Taken from the loaded scene by name, so that tests can read the counter of back presses that
    // reached the application.
    leaveGame = engine::SceneManager::Find("LeaveGame")->GetComponent<app::LeaveGame>();
  }

  ProbePanel* OpenProbe(bool handleEscapeClick = true) {
    // The probe is placed directly under the panels' object, where Count looks for it, and shown
    // in the same frame although its template hides it on start.
    auto* panel = ProbeTemplate(true, handleEscapeClick).Instantiate<ProbePanel>(panels->gameObject());
    panel->Show();
    return panel;
  }
  int Count(const std::string& name) const {
    int n = 0;
    // Only direct children are counted. The comparison yields 0 or 1, which is added to n.
    for (const auto& child : panels->gameObject()->Children()) n += child->Name() == name;
    return n;
  }

  app::PanelsWrapper* panels = nullptr;
  app::LeaveGame* leaveGame = nullptr;
};

TEST_F(BackKeyTest, OnePressClosesEveryOpenPanelAndGoesNoFurther) {
  // A page is opened beside the panels to show that the back key leaves it alone.
  panels->ShowAffirmationsPage();
  auto* first = OpenProbe();
  auto* second = OpenProbe();
  panels->ShowTimerPanel();
  // All fade-ins are finished by now, so the press meets panels that are fully visible.
  Seconds(1);

  PressBack();
  EXPECT_EQ(first->closed, 1);
  EXPECT_EQ(second->closed, 1);
  EXPECT_EQ(leaveGame->escapingCount, 0) << "the press was the panels'";
  EXPECT_FALSE(app::LeaveGame::preventLeaveGame) << "ignored once, then cleared";
  // The panels report closing at the press itself but exist until their fade-out ends, so the
  // counts below need this wait.
  Seconds(0.5);
  EXPECT_EQ(Count("Probe"), 0);
  EXPECT_EQ(Count("TimerPanel"), 0);
  EXPECT_EQ(Count("CloseAppPanel"), 0);
  ASSERT_NE(panels->CurrentPage(), nullptr) << "a page is left through the menu, not the back key";
  EXPECT_TRUE(panels->CurrentPage()->gameObject()->ActiveInHierarchy());

  PressBack();
  EXPECT_EQ(Count("CloseAppPanel"), 1) << "the next press, with nothing open, is the application's";
  // The press only opens the closing dialog; the application keeps running.
  EXPECT_FALSE(Quit());
}

TEST_F(BackKeyTest, FaderWithBackKeyHandlingOffIgnoresThePress) {
  auto* panel = OpenProbe(false);
  Seconds(1);
  PressBack();
  // Long enough for a fade-out to have finished, so a panel that had wrongly reacted would be gone
  // by now.
  Seconds(1);
  EXPECT_TRUE(panel->gameObject()->ActiveInHierarchy());
  EXPECT_EQ(Alpha(panel->gameObject()), 1);
  EXPECT_EQ(panel->closed, 0);
  EXPECT_EQ(Count("CloseAppPanel"), 1) << "the press went on to the application";
}

}  // namespace
