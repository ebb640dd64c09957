// The flower emblem, its petals, the energy path and the talk's progress ring
// on the real frame loop in virtual time (60 frames a second).
#include <cmath>
#include <string>

#include "app/listening/energy_path_controller.h"
#include "app/listening/flower_tree_button.h"
#include "app/listening/flower_voice_progress.h"
#include "app/listening/petal.h"
#include "scene_test_fixture.h"

namespace {

using apptest::SceneTestFixture;

// Gives each test a scene with a single empty root to hang its widgets on. The tests then advance
// virtual time and compare with exact values.
class FlowerTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    Load([this](engine::Scene& scene) { root = scene.AddRoot(engine::GameObject::Create("Root")); });
  }

  // An emblem as a screen builds it, through its first frame (its routines start there).
  app::FlowerTreeButton* NewFlower() {
    // The frame run here is the zero point of the tests' clocks: the times they check are counted
    // from the moment the routines have started.
    auto* flower = app::FlowerTreeButton::Create(root, engine::RectTransform::Centered({120, 120}));
    Frames(1);
    return flower;
  }

  engine::GameObject* root = nullptr;
};

TEST_F(FlowerTest, TheEmblemTurnsFortyEightDegreesASecondAtSixtyFrames) {
  auto* flower = NewFlower();
  // The angle falls as the emblem turns, so the tests subtract the later value from the earlier
  // one to get a positive turn.
  const float before = flower->gameObject()->transform.rotation.z;
  Seconds(1);
  EXPECT_NEAR(before - flower->gameObject()->transform.rotation.z, 48, 1e-3);
  // Turning on for minutes keeps the same pace: 48 degrees a second, whole turns aside.
  Seconds(10);
  // Eleven seconds at 48 degrees make 528, which is 168 after a whole turn. Adding 3600 keeps the
  // value positive if the angle has wrapped: a difference of -192 becomes 3408, and that also
  // leaves 168.
  const float turned = before - flower->gameObject()->transform.rotation.z;
  EXPECT_NEAR(std::fmod(turned + 3600, 360.0f), std::fmod(11 * 48.0f, 360.0f), 1e-2);
}

TEST_F(FlowerTest, TheEmblemBreathesEveryThreeSecondsAndItsPetalsShiftEverySix) {
  auto* flower = NewFlower();
  // Petals of another look take the first petal's red, green and alpha with the moving blue.
  flower->petals[1]->color = {0.2f, 0.3f, 1, 0.4f};
  // Copied before time moves on, since the petals' blue changes from then on. The other three
  // channels must keep these values on all petals, including the one given a different colour
  // above.
  const engine::Color first = flower->petals[0]->color;
  struct Case {
    double at;  // seconds since the first frame
    float scale;
    float blue;
  };
  // The scale rises from 1 to 1.3 in one second, falls back in half a second and rests until the
  // third. Blue runs in a straight line from 1 to 0.75 over three seconds and back over the next
  // three: at 0.5 s it is 1 - 0.25 * 0.5 / 3 = 0.958333.
  const Case cases[] = {
      {0.5, 1.15f, 0.958333f}, {1.0, 1.3f, 0.916667f},  {1.25, 1.15f, 0.895833f}, {1.5, 1, 0.875f},
      {3.0, 1, 0.75f},         {3.5, 1.15f, 0.791667f}, {4.5, 1, 0.875f},         {6.0, 1, 1},
      {7.5, 1, 0.875f},
  };
  double now = 0;
  for (const Case& c : cases) {
    // The times in the table are absolute, so only the difference to the previous case is run.
    Seconds(c.at - now);
    now = c.at;
    const std::string name = "at " + std::to_string(c.at) + " s";
    EXPECT_NEAR(flower->gameObject()->transform.scale.x, c.scale, 1e-3) << name;
    EXPECT_NEAR(flower->gameObject()->transform.scale.y, c.scale, 1e-3) << name;
    for (const engine::Image* petal : flower->petals) {
      EXPECT_NEAR(petal->color.b, c.blue, 1e-3) << name;
      EXPECT_FLOAT_EQ(petal->color.r, first.r) << name;
      EXPECT_FLOAT_EQ(petal->color.g, first.g) << name;
      EXPECT_FLOAT_EQ(petal->color.a, first.a) << name;
    }
  }
}

// Stopped halfway up, the emblem keeps 1.15 and takes it as its resting scale when enabled again.
// The next peak is 1.15 * 1.3 = 1.495 after one second, and by the second one it has come back to
// 1.15.
TEST_F(FlowerTest, AnEmblemEnabledAgainBreathesFromTheScaleItHadWhenItStopped) {
  auto* flower = NewFlower();
  Seconds(0.5);
  flower->gameObject()->SetActive(false);
  Seconds(2);
  EXPECT_NEAR(flower->gameObject()->transform.scale.x, 1.15f, 1e-3) << "stopped with its object";
  flower->gameObject()->SetActive(true);
  Seconds(1);
  EXPECT_NEAR(flower->gameObject()->transform.scale.x, 1.15f * 1.3f, 1e-3);
  Seconds(1);
  EXPECT_NEAR(flower->gameObject()->transform.scale.x, 1.15f, 1e-3) << "back to its new rest, not to 1";
}

// Alpha covers 0.8 * dt of the distance to its target: a quarter second from 0.2 towards 1 adds
// 0.8 * 0.2 = 0.16, giving 0.36. The scale depends on the frame length alone, 1 + 0.2 * 2 * dt
// here, and reaches its full 1.2 at half a second. Both shares are capped at a full step, so a
// long stall cannot overshoot.
TEST_F(FlowerTest, APetalEasesItsAlphaAndSetsItsSizeFromTheFrameLength) {
  struct Case {
    const char* name;
    float dt, targetAlpha, alpha, scale;
  };
  // From alpha 0.2, target size 0.5 (a full step makes the petal 1.2).
  const Case cases[] = {
      {"a 60 fps frame", 1.0f / 60, 1, 0.2f + 0.8f * 0.8f / 60, 1 + 0.2f / 30},
      {"a quarter second", 0.25f, 1, 0.36f, 1.1f},
      {"a 2 s stall goes no further than the target", 2, 1, 1, 1.2f},
      {"a target above 1 stops at 1", 2, 1.5f, 1, 1.2f},
      {"towards transparent", 0.25f, 0, 0.16f, 1.1f},
  };
  for (const Case& c : cases) {
    auto* image = root->AddChild(c.name)->AddComponent<engine::Image>();
    image->color = {0.9f, 0.7f, 1, 0.2f};
    auto* petal = image->gameObject()->AddComponent<app::Petal>();
    // The petal's own alpha is set to match the image's, as Step works from this field and then
    // copies the result to the image.
    petal->CurrentAlpha = 0.2f;
    petal->TargetAlpha = c.targetAlpha;
    petal->TargetSize = 0.5f;
    petal->Step(c.dt);
    EXPECT_NEAR(petal->CurrentAlpha, c.alpha, 1e-5) << c.name;
    EXPECT_FLOAT_EQ(image->color.a, petal->CurrentAlpha) << c.name;
    EXPECT_FLOAT_EQ(image->color.b, 1) << c.name << ": the colour is kept";
    EXPECT_NEAR(image->gameObject()->transform.scale.x, c.scale, 1e-5) << c.name;
    EXPECT_NEAR(image->gameObject()->transform.scale.y, c.scale, 1e-5) << c.name;
  }
}

TEST_F(FlowerTest, TheEnergyPathTurnsOneDegreeASecond) {
  auto* path = app::EnergyPathController::Create(root, 30);
  Frames(1);
  // The angle decreases here as well, hence the earlier value minus the later one. The object's
  // transform must carry the same angle as the field, or the path would count its turn without
  // showing it.
  const float before = path->rotation;
  Seconds(2);
  EXPECT_NEAR(before - path->rotation, 2, 1e-3);
  EXPECT_FLOAT_EQ(path->gameObject()->transform.rotation.z, path->rotation);
}

// The fill is the passage index times dS, limited to 1. With a step of 0.25, passage 3 gives 0.75,
// and passage 7 would give 1.75 but stays at 1.
TEST_F(FlowerTest, TheRingFillsOneStepPerPassageAndIsFullAboveOne) {
  auto* ring = app::FlowerVoiceProgress::Create(root, engine::RectTransform::Centered({200, 200}));
  ring->dS = 0.25f;
  ring->Init({8, nullptr});
  EXPECT_FLOAT_EQ(ring->Progress(), 0) << "preparing a talk draws nothing";
  struct Case {
    int index;
    float progress;
  };
  // The last case goes back to passage 1 after a full ring. The fill must drop to 0.25, which
  // shows it is worked out from the index and not added up call by call.
  for (const Case c : {Case{0, 0}, Case{3, 0.75f}, Case{4, 1}, Case{7, 1}, Case{1, 0.25f}}) {
    ring->PlayOneShot(c.index, 10);
    EXPECT_FLOAT_EQ(ring->Progress(), c.progress) << "passage " << c.index;
    EXPECT_FLOAT_EQ(ring->HollowImage->fillAmount, c.progress) << "passage " << c.index;
  }
  // Preparing another talk does not reset the ring: it keeps the 0.25 left by the last case above.
  ring->Init({3, nullptr});
  EXPECT_FLOAT_EQ(ring->Progress(), 0.25f) << "the fill stays until the next passage";
}

}  // namespace
