/*
 * Drives particle systems, trails, object poses and the camera through a test frame loop, then
 * checks what they report after a known number of frames. Each test builds its scene in the
 * callback given to Load, keeps raw pointers to the components it needs, steps time with Frames
 * and reads the state back. The expected counts rest on sixty frames making one second, so rates,
 * lifetimes and frame counts have to be changed together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/screen.h"
#include "engine/world/camera.h"
#include "engine/world/particle_system.h"
#include "engine/world/trail_renderer.h"
#include "engine/world/world_space.h"
#include "frame_loop_test.h"

namespace engine::test {
namespace {

using WorldTest = FrameLoopTest;

// Positions go through WorldPositionOf, so local and world systems can be compared in the same
// coordinates. The particles keep their order, which makes an equality check on two results depend
// on order too.
std::vector<Vec3> PositionsOf(const ParticleSystem& system) {
  std::vector<Vec3> out;
  for (const auto& p : system.Particles()) out.push_back(system.WorldPositionOf(p));
  return out;
}

TEST_F(WorldTest, ParticlesFromTheSameSeedAreTheSame) {
  std::vector<ParticleSystem*> systems;
  Load([&](Scene& scene) {
    // Everything but the seed is equal among the three systems, position included, so a difference
    // in the result can come from the seed alone.
    for (std::uint32_t seed : {7u, 7u, 8u}) {
      auto* o = scene.AddRoot(GameObject::Create("Effect"));
      o->transform.position = {1, -2, 0};
      auto* ps = o->AddComponent<ParticleSystem>();
      ps->seed = seed;
      ps->emissionRate = 30;
      ps->shapeRadius = 0.5f;
      systems.push_back(ps);
    }
  });
  Frames(60);
  const auto a = PositionsOf(*systems[0]);
  // Two empty lists would be equal, so the comparison below proves something only once particles
  // exist.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, PositionsOf(*systems[1])) << "same seed, same frames";
  EXPECT_NE(a, PositionsOf(*systems[2])) << "another seed";
}

TEST_F(WorldTest, EmissionFollowsRateLifetimeAndPlayState) {
  ParticleSystem* ps = nullptr;
  Load([&](Scene& scene) {
    ps = scene.AddRoot(GameObject::Create("Effect"))->AddComponent<ParticleSystem>();
    ps->emissionRate = 30;
    // Two seconds outlast the first count, taken about one second in, so no particle has expired
    // by then and 30 per second gives about 30.
    ps->startLifetime = 2;
    ps->startSpeed = 3;
  });
  // The load frame ran the clock; one second more makes about thirty.
  Frames(60);
  EXPECT_NEAR(static_cast<double>(ps->Particles().size()), 30.0, 2.0);
  for (const auto& p : ps->Particles()) {
    const Vec3 v = p.velocity;
    EXPECT_NEAR(std::hypot(v.x, v.y), 3.0, 1e-4) << "every particle leaves at the start speed";
  }

  ps->Stop();
  EXPECT_FALSE(ps->IsPlaying());
  // One second after the stop the last particles emitted are about one second old, half their
  // lifetime, so some must remain.
  Frames(60);
  EXPECT_GT(ps->Particles().size(), 0u) << "living particles outlast the stop";
  EXPECT_LE(ps->Particles().size(), 30u) << "no new ones";
  // Together with the 60 frames above this makes 121, one frame more than the two-second lifetime
  // of a particle born just before the stop.
  Frames(61);
  EXPECT_TRUE(ps->Particles().empty()) << "gone after their lifetime";

  ps->Play();
  // Half a second at 30 per second gives about 15; the margin of 2 allows for where emissions fall
  // between frames.
  Frames(30);
  EXPECT_NEAR(static_cast<double>(ps->Particles().size()), 15.0, 2.0);

  ps->maxParticles = 20;
  // About 15 particles are alive here, so only some of the 100 fit under the cap of 20. No frame
  // runs before the count: Emit acts at once.
  ps->Emit(100);
  EXPECT_EQ(ps->Particles().size(), 20u) << "capped";
}

// A stopped system whose particles have faded costs no frame work, and an
// emission or a play brings it back.
TEST_F(WorldTest, AFadedOutSystemSleepsUntilItEmitsOrPlays) {
  ParticleSystem* ps = nullptr;
  Load([&](Scene& scene) {
    ps = scene.AddRoot(GameObject::Create("Effect"))->AddComponent<ParticleSystem>();
    ps->startLifetime = 0.5f;
  });
  Frames(10);
  ps->Stop();
  // A particle lives for 30 frames here, so 40 are enough for those emitted just before the stop
  // to go.
  Frames(40);
  ASSERT_TRUE(ps->Particles().empty());
  EXPECT_TRUE(ps->Asleep());

  ps->Emit(3);
  EXPECT_FALSE(ps->Asleep());
  Frames(1);
  ASSERT_EQ(ps->Particles().size(), 3u);
  EXPECT_GT(ps->Particles().front().age, 0.0f) << "the emitted particles live on the frame loop";
  Frames(40);
  EXPECT_TRUE(ps->Particles().empty());
  EXPECT_TRUE(ps->Asleep());

  ps->Play();
  Frames(30);
  EXPECT_FALSE(ps->Particles().empty());
}

TEST_F(WorldTest, LocalParticlesMoveWithTheEmitterAndWorldOnesStay) {
  ParticleSystem* local = nullptr;
  ParticleSystem* world = nullptr;
  GameObject* emitter = nullptr;
  Load([&](Scene& scene) {
    emitter = scene.AddRoot(GameObject::Create("Emitter"));
    for (bool worldSpace : {false, true}) {
      auto* ps = emitter->AddChild(worldSpace ? "World" : "Local")->AddComponent<ParticleSystem>();
      // Without automatic play, the single Emit below makes the particle at index 0 the only one
      // in each system.
      ps->playOnAwake = false;
      ps->startSpeed = 0;
      ps->worldSpace = worldSpace;
      (worldSpace ? world : local) = ps;
    }
  });
  local->Emit(1);
  world->Emit(1);
  // The emitter moves after both emissions and no frame runs in between, so the local position has
  // to come from the transform as it is when asked.
  emitter->transform.position = {4, 0, 0};
  EXPECT_EQ(local->WorldPositionOf(local->Particles()[0]).x, 4);
  EXPECT_EQ(world->WorldPositionOf(world->Particles()[0]).x, 0);
}

TEST_F(WorldTest, TrailKeepsThePathOfTheLastSeconds) {
  GameObject* marker = nullptr;
  TrailRenderer* trail = nullptr;
  Load([&](Scene& scene) {
    marker = scene.AddRoot(GameObject::Create("Marker"));
    trail = marker->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
  });
  for (int i = 0; i < 60; ++i) {
    // The position is set before the frame runs, so that frame can record it; the last one is 59 *
    // 0.05 = 2.95.
    marker->transform.position = {i * 0.05f, 0, 0};
    Frames(1);
  }
  EXPECT_NEAR(trail->Head().x, 59 * 0.05f, 1e-5);
  ASSERT_FALSE(trail->Points().empty());
  // Half a second at 0.05 per frame is 1.5 units behind the head, laid every 0.1.
  EXPECT_NEAR(trail->Points().front().position.x, trail->Head().x - 1.5f, 0.11f);
  // Points are ordered from oldest to newest. The marker moves along x alone, so the difference in
  // x is the whole distance between neighbours.
  for (std::size_t i = 1; i < trail->Points().size(); ++i) {
    EXPECT_GE(trail->Points()[i].position.x - trail->Points()[i - 1].position.x, 0.1f - 1e-5f);
  }

  Frames(40);
  EXPECT_EQ(trail->Points().size(), 1u) << "standing still: the old points fade away";

  // The jump comes first and Clear second, and the head must read -10 without a frame in between.
  marker->transform.position = {-10, 0, 0};
  trail->Clear();
  EXPECT_TRUE(trail->Points().empty());
  EXPECT_EQ(trail->Head().x, -10) << "a jump after Clear draws no streak";
}

TEST_F(WorldTest, PosesComposeParentsAndTheCameraMapsScreenToWorld) {
  Screen::Set(460, 959, 160);
  GameObject* child = nullptr;
  Camera* camera = nullptr;
  Load([&](Scene& scene) {
    auto* off = scene.AddRoot(GameObject::Create("Off"));
    // This disabled camera is added before the other one, so Camera::Main has to pass over it.
    off->AddComponent<Camera>()->SetEnabled(false);
    auto* cam = scene.AddRoot(GameObject::Create("Main"));
    cam->transform.position = {10, 5, -10};
    camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 4;
    auto* parent = scene.AddRoot(GameObject::Create("Parent"));
    parent->transform.position = {1, 1, 0};
    parent->transform.rotation.z = 90;
    parent->transform.scale = {2, 2, 1};
    child = parent->AddChild("Child");
    // Scale comes first, then rotation, then translation: (1, 0) doubles to (2, 0), turns to (0,
    // 2) and moves by (1, 1) to (1, 3).
    child->transform.position = {1, 0, 0};
  });
  const Vec3 p = WorldSpace::PositionOf(*child);
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 3, 1e-5) << "rotated a quarter turn and doubled";

  EXPECT_EQ(Camera::Main(), camera) << "the first enabled one";
  const Vec2 centre = camera->WorldToScreenPoint({10, 5, 0});
  EXPECT_FLOAT_EQ(centre.x, 230);
  EXPECT_FLOAT_EQ(centre.y, 479.5f);
  // World y 9 is the camera's 5 plus the orthographic size 4, the top edge of the view. It maps to
  // 0 because screen y grows downwards.
  const Vec2 above = camera->WorldToScreenPoint({10, 9, 0});
  EXPECT_NEAR(above.y, 0, 1e-3) << "orthographic size is half the view height";
  // Going to the world and back must return the same pixel, which ties the two mappings together
  // away from the centre.
  const Vec3 back = camera->ScreenToWorldPoint({100, 700});
  const Vec2 again = camera->WorldToScreenPoint(back);
  EXPECT_NEAR(again.x, 100, 1e-3);
  EXPECT_NEAR(again.y, 700, 1e-3);
}

}  // namespace
}  // namespace engine::test
