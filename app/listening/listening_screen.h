#pragma once

#include "engine/core/game_object.h"
#include "engine/core/object_template.h"
#include "engine/core/scene.h"

namespace engine {
class AutomationDriver;
}  // namespace engine

namespace app {

class Following;

// The world of the listening screen and its few screen elements: the camera,
// the field of phrase points, the marker with its trail and fly-in indicator,
// the phrase box and the close button.
class ListeningScreen {
 public:
  // Half the view's height in world units: a few rows of points at a time.
  static constexpr float ViewHalfHeight = 6;

  // The phrase box and the close button, drawn over the field and under the panels.
  static void BuildOverlay(engine::GameObject* safeArea);
  // The world objects; links them to the overlay, the catalogue layers and
  // the tunnel and glow objects already in the scene (found by name). Gives
  // back the follower, for the setup to hand it what it needs from above.
  static Following* BuildWorld(engine::Scene& scene);

  // The follower's state in `tree`, and the "listening" call.
  static void AddDriverHooks(engine::AutomationDriver& driver);

  static engine::ObjectTemplate PointTemplate();
  static engine::ObjectTemplate PlayerTemplate();
};

}  // namespace app
