/*
 * Picks the camera to view the world through and converts between world units and screen pixels.
 * Both conversions work from the camera's position and one pixels-per-unit factor, so each undoes
 * the other in x and y.
 */
#include "engine/world/camera.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/world/world_space.h"

namespace engine {
namespace {

// Depth first, an object before its children. An inactive object ends the search of its whole
// subtree, while a disabled camera is merely passed over.
Camera* FindCamera(const GameObject& object) {
  if (!object.ActiveSelf()) return nullptr;
  if (auto* camera = object.GetComponent<Camera>(); camera && camera->IsActiveAndEnabled()) return camera;
  for (const auto& child : object.Children()) {
    if (auto* camera = FindCamera(*child)) return camera;
  }
  return nullptr;
}

}  // namespace

Camera* Camera::Main() {
  for (Scene* scene : SceneManager::LoadedScenes()) {
    for (const auto& root : scene->Roots()) {
      if (auto* camera = FindCamera(*root)) return camera;
    }
  }
  return nullptr;
}

Vec3 Camera::Position() const { return WorldSpace::PositionOf(*gameObject()); }

float Camera::PixelsPerUnit() const {
  // The floor keeps a zero or negative size from dividing by zero. A 1080 pixel screen with size 5
  // gives 108.
  return static_cast<float>(Screen::height()) / (2.0f * std::max(orthographicSize, 1e-4f));
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 c = Position();
  const float ppu = PixelsPerUnit();
  return {static_cast<float>(Screen::width()) * 0.5f + (world.x - c.x) * ppu,
          static_cast<float>(Screen::height()) * 0.5f - (world.y - c.y) * ppu};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
  const Vec3 c = Position();
  const float ppu = PixelsPerUnit();
  return {c.x + (screen.x - static_cast<float>(Screen::width()) * 0.5f) / ppu,
          c.y - (screen.y - static_cast<float>(Screen::height()) * 0.5f) / ppu, 0};
}

}  // namespace engine
