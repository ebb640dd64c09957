#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"

namespace app {

// A soft ring of light that swells from the talk's progress ring and fades,
// once each time the talk starts playing.
class TalkImpulse : public engine::Component {
 public:
  static constexpr double Duration = 1.2;
  static constexpr float GrowTo = 1.35f;

  engine::Image* glow = nullptr;

  void Play();
  bool IsPlaying() const { return static_cast<bool>(running); }

 private:
  engine::Routine Pulse();
  engine::RoutineRef running;
};

}  // namespace app
