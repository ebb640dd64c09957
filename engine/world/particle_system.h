#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/geometry.h"

namespace engine {

// Soft glowing dots emitted from the object's position in random directions
// of the x-y plane, fading out over their lifetime. Simulated on the frame
// loop from its own seeded generator, so the same seed and the same frame
// times give the same particles.
class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec3 position;  // world space, or relative to the emitter when simulating locally
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0;
    Color color;
  };

  Color startColor{1, 1, 1, 1};
  // Diameter in world units.
  float startSize = 0.2f;
  // Seconds a particle lives.
  float startLifetime = 1.5f;
  // World units per second.
  float startSpeed = 1;
  // Particles per second while playing.
  float emissionRate = 10;
  int maxParticles = 1000;
  // New particles start anywhere within this distance of the emitter.
  float shapeRadius = 0;
  // Particles left behind where they were emitted (true) or carried along with the emitter.
  bool worldSpace = true;
  bool playOnAwake = true;
  // Off: faint dust, added after the glow and never feeding it, so the
  // particles moving repaint only around them instead of the whole glowing world.
  bool glows = true;
  std::uint32_t seed = 1;

  void Play();
  // Emission stops; living particles fade out.
  void Stop();
  void Clear();
  bool IsPlaying() const { return playing; }
  void Emit(int count);
  // Advances the effect; the frame loop calls it with each frame's time.
  void Simulate(float deltaTime);
  const std::vector<Particle>& Particles() const { return particles; }
  // Where a particle is in world space.
  Vec3 WorldPositionOf(const Particle& particle) const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  float NextUnit();
  Vec3 EmitterPosition() const;

  std::vector<Particle> particles;
  std::uint64_t rng = 0;
  bool seeded = false;
  bool playing = false;
  float emissionDebt = 0;
};

}  // namespace engine
