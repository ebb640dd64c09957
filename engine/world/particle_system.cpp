#include "engine/world/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/clock.h"
#include "engine/world/world_space.h"

namespace engine {

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Update() {
  Simulate(static_cast<float>(Time::deltaTime()));
  // Stopped and faded out: nothing to do until it plays or emits again.
  if (!playing && particles.empty()) Sleep();
}

void ParticleSystem::Play() {
  playing = true;
  Wake();
}

void ParticleSystem::Stop() {
  playing = false;
  emissionDebt = 0;
}

void ParticleSystem::Clear() { particles.clear(); }

// splitmix64: small, fast and the same on every platform, unlike the standard distributions.
float ParticleSystem::NextUnit() {
  if (!seeded) {
    rng = seed;
    seeded = true;
  }
  std::uint64_t z = (rng += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
}

Vec3 ParticleSystem::EmitterPosition() const { return gameObject() ? WorldSpace::PositionOf(*gameObject()) : Vec3{}; }

Vec3 ParticleSystem::WorldPositionOf(const Particle& particle) const {
  return worldSpace ? particle.position : EmitterPosition() + particle.position;
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  Wake();
  // The buffer comes with the first particle, sized for the steady flow: a
  // field of idle emitters holds none, a playing one seldom grows it.
  if (particles.capacity() == 0) {
    const int steady = static_cast<int>(std::ceil(std::max(emissionRate, 0.0f) * std::max(startLifetime, 0.0f))) + 1;
    particles.reserve(static_cast<std::size_t>(std::clamp(std::max(count, steady), 0, std::max(maxParticles, 0))));
  }
  const Vec3 origin = worldSpace ? EmitterPosition() : Vec3{};
  for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i) {
    const float direction = NextUnit() * 2 * std::numbers::pi_v<float>;
    const float spawnAngle = NextUnit() * 2 * std::numbers::pi_v<float>;
    // The square root spreads spawn points evenly over the disc.
    const float spawnDistance = shapeRadius * std::sqrt(NextUnit());
    Particle p;
    p.position = origin + Vec3{std::cos(spawnAngle) * spawnDistance, std::sin(spawnAngle) * spawnDistance, 0};
    p.velocity = {std::cos(direction) * startSpeed, std::sin(direction) * startSpeed, 0};
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles.push_back(p);
  }
}

void ParticleSystem::Simulate(float deltaTime) {
  for (auto& p : particles) {
    p.age += deltaTime;
    p.position = p.position + p.velocity * deltaTime;
  }
  std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing) return;
  emissionDebt += emissionRate * deltaTime;
  const int due = static_cast<int>(emissionDebt);
  emissionDebt -= static_cast<float>(due);
  Emit(due);
}

}  // namespace engine
