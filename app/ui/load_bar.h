#pragma once

#include "engine/core/component.h"
#include "engine/core/geometry.h"

namespace app {

// An indeterminate spinner: turns its element at a constant speed.
class LoadBar : public engine::Component {
 public:
  // -1 turns about the negative depth axis, any other value about the positive
  // one.
  int direction = -1;
  // Degrees per second.
  float speed = 0;

  engine::Vec3 Axis() const { return axis; }

  // A spinner of the theme: a glowing arc turning over a faint track. The
  // arc is cut from a disc, so `hole` must be the opaque colour behind it.
  static engine::GameObject* AddSpinner(engine::GameObject* parent, const char* name, float size, engine::Color hole);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Vec3 axis{0, 0, -1};
};

}  // namespace app
