#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/ui/image.h"

namespace app {

// Soft discs that swell out from behind an element and fade, one after
// another, while a track plays. Stopping lets the discs in flight fade out.
class PulseRings : public engine::Component {
 public:
  // Seconds for one disc to swell from the element's size to its widest.
  float period = 2.4f;
  // How much wider than the element a disc grows, as a fraction of its size.
  float spread = 0.45f;
  float maxAlpha = 0.22f;

  void Play();
  void Stop();
  bool IsPlaying() const { return playing; }

  // Adds count discs of colour under parent, centred, of the given size.
  static PulseRings* Create(engine::GameObject* parent, float size, engine::Color color, int count = 3);

 protected:
  void Update() override;

 private:
  void Place(float phase, std::size_t index) const;

  std::vector<engine::Image*> discs;
  float ringSize = 0;
  bool playing = false;
  // Time since Play; discs keep moving on while they fade out after Stop.
  float clock = 0;
  float fade = 0;
};

}  // namespace app
