/*
 * Drives the loading overlay through its manager on a small test canvas, then turns a row of
 * spinners and measures their rotation. The canvas starts with an empty parent object, and the
 * manager adds its panel there on the first call that needs one, so the tests read the result back
 * from that parent's children. Text, mode and progress apply as soon as the call returns, while
 * fades and destruction need frames to pass. That is why tests step virtual time before they look
 * at opacity or count panels.
 */
#include "app/ui/loading_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/ui/load_bar.h"
#include "app/ui/main_loadings_manager.h"
#include "engine/core/input.h"
#include "screen_test_fixture.h"

namespace {

using app::LoadingPanel;
using app::MainLoadingsManager;

// Notes how many listeners the button still has when its object is torn down.
class ListenerProbe : public engine::Component {
 public:
  // The count goes out through a pointer because the probe itself is gone when the test reads it,
  // so the target must outlive the button's object.
  explicit ListenerProbe(std::size_t* seen) : seen_(seen) {}

 protected:
  // The button is dereferenced unchecked, so the probe must sit on the object that carries it.
  void OnDestroy() override { *seen_ = GetComponent<engine::Button>()->ListenerCount(); }

 private:
  std::size_t* seen_;
};

class LoadingPanelTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Set before the canvas is built. The French wording shows that a matching text came from this
    // table and not from a built-in default.
    registry.SetTranslationsObject(R"({"loading_audio":"Chargement de l'audio","cancel":"Annuler"})");
    Load([this](engine::GameObject& canvas) {
      panels = canvas.AddChild("Panels");
      manager = canvas.AddChild("Loadings")->AddComponent<MainLoadingsManager>();
      manager->panelsParent = panels;
    });
  }

  // Passing true lets the search reach inactive objects, which the test of the hidden panel
  // depends on. The result is null while no panel exists.
  LoadingPanel* Panel() const { return panels->GetComponentInChildren<LoadingPanel>(true); }
  std::size_t PanelCount() const { return panels->Children().size(); }
  // Both objects are checked, so a panel that shows both indicators, or neither, fails this helper
  // and ProgressShown alike.
  static bool BarShown(const LoadingPanel& p) { return p.LoadingBar->ActiveSelf() && !p.LoadingProgress->ActiveSelf(); }
  static bool ProgressShown(const LoadingPanel& p) {
    return p.LoadingProgress->ActiveSelf() && !p.LoadingBar->ActiveSelf();
  }

  engine::GameObject* panels = nullptr;
  MainLoadingsManager* manager = nullptr;
};

TEST_F(LoadingPanelTest, ShowingWithoutTextOrModeGivesTheAudioMessageAndTheProgressBar) {
  EXPECT_EQ(MainLoadingsManager::Instance, manager);
  manager->ShowLoading();
  // Long enough for the fade-in to end, so the opacity can be compared with exactly 1.
  RunFor(0.5);
  auto* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->gameObject()->ActiveInHierarchy());
  EXPECT_EQ(panel->fader()->uiElement()->alpha, 1);
  EXPECT_EQ(panel->PanelText->text, "Chargement de l'audio");
  EXPECT_TRUE(ProgressShown(*panel));
  EXPECT_FALSE(panel->CancelButton->gameObject()->ActiveSelf()) << "nothing to cancel";

  manager->ShowLoading("bar", "Voicing your phrases");
  EXPECT_EQ(PanelCount(), 1u) << "one overlay at a time";
  EXPECT_EQ(panel->PanelText->text, "Voicing your phrases");
  EXPECT_TRUE(BarShown(*panel));
}

TEST_F(LoadingPanelTest, OnlyAProgressAboveZeroSwitchesToTheProgressBar) {
  struct Case {
    const char* mode;
    float progress;
    bool progressShown;
    float fill;
  };
  // The rows share one panel, so each ShowLoading must also undo the row before. After {"bar",
  // 0.01} the progress bar is showing with fill 0.01; {"bar", -0.5} must bring the plain bar back
  // with fill 0. A progress of 1.5 is held at a fill of 1.
  const Case cases[] = {
      {"bar", 0, false, 0},     {"bar", 0.01f, true, 0.01f}, {"bar", -0.5f, false, 0},
      {"progress", 0, true, 0}, {"", 0.5f, true, 0.5f},      {"bar", 1.5f, true, 1},
  };
  for (const auto& c : cases) {
    manager->ShowLoading(c.mode, "Downloading");
    manager->SetProgress(c.progress);
    const auto* panel = Panel();
    const std::string name = std::string(c.mode) + " then " + std::to_string(c.progress);
    EXPECT_EQ(ProgressShown(*panel), c.progressShown) << name;
    EXPECT_EQ(BarShown(*panel), !c.progressShown) << name;
    EXPECT_FLOAT_EQ(panel->Progress->fillAmount, c.fill) << name;
  }
}

TEST_F(LoadingPanelTest, SetTextBeforeShowingCreatesTheHiddenPanel) {
  manager->SetText("HTTP 503: Service Unavailable");
  auto* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(manager->GetPanelInstance(), panel);
  EXPECT_EQ(panel->PanelText->text, "HTTP 503: Service Unavailable");
  EXPECT_FALSE(panel->gameObject()->ActiveSelf()) << "not shown until ShowLoading";

  // A panel that was never shown goes at once, and the next call makes a new one.
  manager->HidePanel();
  // The removed panel leaves its parent's children once a frame has run.
  Frames(1);
  EXPECT_EQ(PanelCount(), 0u);
  manager->SetProgress(0.3f);
  ASSERT_EQ(PanelCount(), 1u);
  EXPECT_FLOAT_EQ(Panel()->Progress->fillAmount, 0.3f);
}

// A download can end in the very frame its overlay appeared, before the fade-in
// made it visible: the overlay must not stay behind, unseen, over every touch.
TEST_F(LoadingPanelTest, HidingAPanelNotYetVisibleRemovesItAtOnce) {
  manager->ShowLoading();
  ASSERT_EQ(PanelCount(), 1u);
  manager->HidePanel();
  // A single frame, where a visible panel is given half a second to fade: a removal that waited
  // for a fade would still be counted here.
  Frames(1);
  EXPECT_EQ(PanelCount(), 0u);
  manager->ShowLoading();
  ASSERT_EQ(PanelCount(), 1u) << "a fresh panel after HidePanel";
}

TEST_F(LoadingPanelTest, CancelCallsTheActionUntilThePanelIsGone) {
  int cancels = 0;
  // The empty mode and missing text fall back to the defaults; passing an action is what makes the
  // cancel button appear.
  manager->ShowLoading("", std::nullopt, [&] { ++cancels; });
  Frames(1);
  auto* panel = Panel();
  ASSERT_TRUE(panel->CancelButton->gameObject()->ActiveSelf());
  EXPECT_EQ(panel->CancelButton->gameObject()->FindChild("Text")->GetComponent<engine::Text>()->text, "Annuler");
  ASSERT_TRUE(panel->CancelButton->Click());
  EXPECT_EQ(cancels, 1);

  // The back key belongs to the screens below; only cancel leaves a download.
  engine::Input::PressBack();
  // Longer than the half second allowed for a fade-out below, so a panel that had begun to close
  // on the back key would be gone by now.
  RunFor(0.6);
  EXPECT_TRUE(panel->gameObject()->ActiveSelf());

  // Starts at a value the test does not expect, so a zero afterwards proves that the probe ran and
  // found no listener left.
  std::size_t listenersAtTeardown = 99;
  panel->CancelButton->gameObject()->AddComponent<ListenerProbe>(&listenersAtTeardown);
  manager->HidePanel();
  RunFor(0.5);
  Frames(1);
  EXPECT_EQ(PanelCount(), 0u) << "destroyed once faded out";
  EXPECT_EQ(listenersAtTeardown, 0u);
  EXPECT_EQ(cancels, 1);

  manager->ShowLoading("bar");
  ASSERT_EQ(PanelCount(), 1u) << "a fresh panel after HidePanel";
  EXPECT_TRUE(BarShown(*Panel()));
}

TEST_F(LoadingPanelTest, TheManagerLeavesItsPlaceWhenDestroyed) {
  // The manager is also reached through a static pointer, which would dangle if destruction did
  // not clear it.
  engine::GameObject::Destroy(manager->gameObject());
  Frames(1);
  EXPECT_EQ(MainLoadingsManager::Instance, nullptr);
}

class LoadBarTest : public apptest::ScreenTest {};

TEST_F(LoadBarTest, TurnsAtItsSpeedAboutTheAxisOfItsDirection) {
  struct Case {
    int direction;
    float speed;
    float axisZ;
    float degreesPerSecond;  // about z, after the speed was corrected
  };
  // The sign of the direction picks the axis, and zero counts as positive: 2 and 0 both give 1.
  // The speed loses its sign and is at least 1 here, so direction -1 with speed -120 turns at -1 *
  // 120 = -120 degrees per second, and speed 0 gives -1.
  const Case cases[] = {
      {-1, 90, -1, -90}, {1, 90, 1, 90}, {-1, -120, -1, -120}, {-1, 0, -1, -1}, {2, 45, 1, 45}, {0, 30, 1, 30},
  };
  std::vector<app::LoadBar*> bars;
  Load([&](engine::GameObject& canvas) {
    for (const auto& c : cases) {
      auto* bar = canvas.AddChild("Spinner")->AddComponent<app::LoadBar>();
      bar->direction = c.direction;
      bar->speed = c.speed;
      bars.push_back(bar);
    }
  });
  std::vector<float> start;
  // Measured from a baseline, so any turning done while the scene loaded does not count.
  for (auto* bar : bars) start.push_back(bar->gameObject()->transform.rotation.z);
  Frames(60);  // one second of virtual time
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const auto& c = cases[i];
    const std::string name = "direction " + std::to_string(c.direction) + ", speed " + std::to_string(c.speed);
    EXPECT_EQ(bars[i]->Axis(), (engine::Vec3{0, 0, c.axisZ})) << name;
    EXPECT_GE(bars[i]->speed, 0) << name;
    // The difference is signed and not wrapped: an angle folded into 0 to 360 would give 270 where
    // -90 is expected.
    EXPECT_NEAR(bars[i]->gameObject()->transform.rotation.z - start[i], c.degreesPerSecond, 0.01) << name;
  }
}

}  // namespace
