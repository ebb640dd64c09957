/*
 * Grows and fades a glow image over a fixed time, one step per frame. Play restarts the pulse from
 * the beginning if one is still running.
 */
#include "app/talks/talk_impulse.h"

#include <algorithm>

#include "engine/core/awaitables.h"
#include "engine/core/clock.h"
#include "engine/core/game_object.h"

namespace app {

void TalkImpulse::Play() {
  if (!glow) return;
  // Two pulses at once would both write the scale and the alpha.
  if (running) StopRoutine(running);
  running = StartRoutine(Pulse());
}

engine::Routine TalkImpulse::Pulse() {
  auto* object = glow->gameObject();
  const float alpha = 0.55f;
  const double start = engine::Time::time();
  for (;;) {
    const float t = static_cast<float>(std::clamp((engine::Time::time() - start) / Duration, 0.0, 1.0));
    const float scale = 1 + (GrowTo - 1) * t;
    object->transform.scale = {scale, scale, 1};
    // Halfway through, at t = 0.5, the scale is 1.175 and the alpha 0.275.
    glow->color.a = alpha * (1 - t);
    if (t >= 1) break;
    co_await engine::NextFrame();
  }
  // An empty reference makes IsPlaying false again.
  running = {};
}

}  // namespace app
