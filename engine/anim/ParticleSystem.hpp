#pragma once
// Particle effects simulated on the CPU once per frame (smoke, sparks, fireworks). Each system
// draws from its own seeded random source, so effects never shift the game's random numbers.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/DrawableEvents.hpp"
#include "engine/core/Math.hpp"

namespace eng {

struct ParticleBurst {
  float time = 0; // seconds after the start of each cycle
  int count = 10;
};

struct Particle {
  Vector3 position{0}; // world space
  Vector3 velocity{0}; // units per second
  float age = 0, lifetime = 1, size = 1;
  Color color;
};

class ParticleSystem : public Component {
public:
  float duration = 5.0f; // seconds of one emission cycle
  bool looping = true;
  bool playOnAwake = true;
  float startLifetime = 5.0f; // seconds
  float startSpeed = 5.0f;    // units per second
  float startSize = 1.0f;
  Color startColor = Color::White();
  Color endColor = Color::White(); // colour at the end of a particle's life
  float gravityModifier = 0;       // times the physics gravity
  float rateOverTime = 10;         // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  float shapeAngle = 25; // degrees: emission cone around the local up axis (0: straight up)
  float shapeRadius = 0; // units: particles start within this radius of the origin
  int maxParticles = 1000;
  uint32_t seed = 0; // 0: derived from the object's name

  void Play();
  // Stops emitting; with `clear` the living particles go too.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  void Emit(int count);
  // Emitting, or particles still alive.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  // Not emitting and no particle left (a finished one-shot system is stopped).
  bool isStopped() const { return !emitting_ && particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; } // seconds into the current cycle
  // Advances by `dt` seconds (OnFrame does this with the frame time).
  void Simulate(float dt);

protected:
  void OnEnable() override;
  void OnDisable() override { DrawableEvents::Left(*this, DrawableKind::Particles); }
  void OnDestroyed() override { DrawableEvents::Left(*this, DrawableKind::Particles); }
  void OnTransformParentChanged() override { DrawableEvents::Moved(*this, DrawableKind::Particles); }
  void OnFrame() override;

private:
  void Spawn(int n);
  float Uniform(float a, float b);
  std::vector<Particle> particles_;
  std::mt19937 rng_;
  bool seeded_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  bool started_ = false;
  float time_ = 0;
  float rateCarry_ = 0;
  std::vector<bool> burstDone_;
};

void RegisterAnimTypes();

} // namespace eng
