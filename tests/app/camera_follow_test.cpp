// The listening camera on the real frame loop: it glides after the marker and
// comes to rest exactly on it, so a still field is not redrawn every frame.
#include "app/listening/camera_follow.h"

#include "app/listening/leave_game.h"
#include "scene_test_fixture.h"

namespace {

using apptest::SceneTestFixture;

class CameraFollowTest : public SceneTestFixture {};

TEST_F(CameraFollowTest, GlidesAfterTheMarkerAndRestsExactlyOnIt) {
  engine::GameObject* marker = nullptr;
  engine::GameObject* carried = nullptr;
  app::CameraFollow* camera = nullptr;
  Load([&](engine::Scene& scene) {
    marker = scene.AddRoot(engine::GameObject::Create("Marker"));
    carried = scene.AddRoot(engine::GameObject::Create("Tunnel"));
    camera = scene.AddRoot(engine::GameObject::Create("Camera"))->AddComponent<app::CameraFollow>();
    camera->target = marker;
    camera->carried.push_back(carried);
  });
  app::LeaveGame::isSceneGame = true;
  marker->transform.position = {3.7f, -12.3f, 0};
  Seconds(0.3);
  const engine::Vec3 halfway = camera->gameObject()->transform.position;
  EXPECT_GT(halfway.x, 1) << "on its way";
  EXPECT_LT(halfway.x, 3.7f) << "not there at once";
  Seconds(3);
  const engine::Vec3 rest = camera->gameObject()->transform.position;
  EXPECT_EQ(rest.x, 3.7f);
  EXPECT_EQ(rest.y, -12.3f);
  Frames(1);
  EXPECT_EQ(camera->gameObject()->transform.position, rest) << "at rest it no longer moves at all";
  EXPECT_EQ(carried->transform.position.x, 3.7f) << "the tunnel stays centred";
}

}  // namespace
