/*
 * Keeps animation parameters for drawing to read and simulates particles on the CPU, then
 * registers both components with their data fields. Parameter writes raise a version and, for
 * bools, restart a state clock that OnFrame advances by scaled frame time. For particles, Play and
 * Stop switch emission, while Simulate moves and removes the living before it emits new ones
 * through Spawn, which takes its randomness from Uniform.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/anim/Animator.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/Physics.hpp"

namespace eng {

// ---- Animator

int Animator::StringToHash(std::string_view name) {
  // Built once, on first use. Entry i is the CRC of the single byte i under the reflected
  // polynomial, so hashing needs one lookup per byte instead of eight shifts.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : name) crc = table[(crc ^ ch) & 0xFFu] ^ (crc >> 8);
  return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

// Hashes each declared name until one matches. An undeclared id is logged once per animator and
// remembered, so a caller that sets it each frame does not flood the log.
bool Animator::Declared(int id) const {
  if (BoolParameters.empty()) return true;
  for (auto& n : BoolParameters)
    if (StringToHash(n) == id) return true;
  if (std::find(unknownLogged_.begin(), unknownLogged_.end(), id) == unknownLogged_.end()) {
    unknownLogged_.push_back(id);
    Log::Error("Animator on '" + gameObject().name() + "': parameter " + std::to_string(id) + " does not exist");
  }
  return false;
}

// Writing the value already held changes nothing, so calling this each frame does not restart
// stateTime_. The first write of an id counts as a change even when it is false, because no entry
// exists yet.
void Animator::SetBool(int id, bool value) {
  if (!Declared(id)) return;
  auto it = bools_.find(id);
  if (it != bools_.end() && it->second == value) return;
  bools_[id] = value;
  ++version_;
  stateTime_ = 0;
}

bool Animator::GetBool(int id) const {
  auto it = bools_.find(id);
  return it != bools_.end() && it->second;
}

// Floats skip the declaration check and leave the state clock running; the version rises even when
// the value is equal.
void Animator::SetFloat(int id, float value) {
  floats_[id] = value;
  ++version_;
}

float Animator::GetFloat(int id) const {
  auto it = floats_.find(id);
  return it == floats_.end() ? 0.0f : it->second;
}

void Animator::OnFrame() { stateTime_ += Time::deltaTime() * speed; }

// ---- ParticleSystem

void ParticleSystem::OnEnable() {
  DrawableEvents::Joined(*this, DrawableKind::Particles);
  // playOnAwake counts only the first time the component is enabled. Later enabling keeps whatever
  // emission state it had.
  if (!started_) {
    started_ = true;
    if (playOnAwake) Play();
  }
}

void ParticleSystem::OnFrame() { Simulate(Time::deltaTime()); }

// Seeds on the first draw rather than at construction, so the seed field and the object's name can
// be set before; changing them afterwards has no effect. With seed 0 the name "ab" gives 97 * 31 +
// 98 = 3105.
float ParticleSystem::Uniform(float a, float b) {
  if (!seeded_) {
    uint32_t s = seed;
    if (s == 0)
      for (char c : gameObject().name()) s = s * 31u + static_cast<unsigned char>(c);
    rng_.seed(s ? s : 1u);
    seeded_ = true;
  }
  return a + (b - a) * std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
}

// While already emitting, a second call leaves the cycle, the carry and the bursts as they are.
// Living particles are kept either way.
void ParticleSystem::Play() {
  if (!emitting_) {
    time_ = 0;
    rateCarry_ = 0;
    burstDone_.assign(bursts.size(), false);
  }
  playing_ = true;
  emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
  playing_ = !particles_.empty();
}

void ParticleSystem::Emit(int count) { Spawn(count); }

void ParticleSystem::Spawn(int n) {
  if (n <= 0) return;
  Transform& t = transform();
  Vector3 origin = t.position();
  Quaternion rot = t.rotation();
  float cone = std::clamp(shapeAngle, 0.0f, 180.0f) * kDeg2Rad;
  // Particles beyond maxParticles are dropped, not queued, and use up no random draws.
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    float az = Uniform(0.0f, 6.2831853f);
    float cosT = Uniform(std::cos(cone), 1.0f); // uniform over the cone's cap
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    Vector3 dir(sinT * std::cos(az), cosT, sinT * std::sin(az));
    Particle p;
    // The square root spreads the starts evenly over the disc: a draw of 0.25 gives half the
    // radius, which encloses a quarter of the area. Sharing az with the direction makes particles
    // fly outward from where they start.
    float r = shapeRadius * std::sqrt(Uniform(0.0f, 1.0f));
    p.position = origin + rot * Vector3(r * std::cos(az), 0, r * std::sin(az));
    p.velocity = rot * dir * startSpeed;
    // The floor keeps age / lifetime finite in Simulate when startLifetime is zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  Vector3 g = gravityModifier != 0 ? Physics::gravity() * gravityModifier : Vector3(0);
  // Runs before emission, so a particle spawned in this call starts at age 0 and first moves in
  // the next. The colour fraction may pass 1 on the last step, but such particles are erased right
  // after.
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    p.color = Color::Lerp(startColor, endColor, p.age / p.lifetime);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    // A zero duration would make every step zero long, and a looping system would then stay in the
    // loop below forever.
    float cycle = std::max(duration, 1e-3f);
    float remaining = dt;
    // Walk the frame across cycle ends, so bursts and rate counts stay exact.
    while (remaining > 0 && emitting_) {
      // With a cycle of 1 s, time_ at 0.9 and dt 0.3, the first pass covers 0.1 to the cycle's end
      // and the second 0.2 of the next cycle.
      float step = std::min(remaining, cycle - time_);
      float from = time_, to = time_ + step;
      // Both ends of the step are inclusive, so a burst at time 0 fires. One on the border of two
      // steps matches both, and burstDone_ limits it to once per cycle.
      for (size_t i = 0; i < bursts.size(); ++i)
        if (!burstDone_[i] && bursts[i].time >= from && bursts[i].time <= to) {
          burstDone_[i] = true;
          Spawn(bursts[i].count);
        }
      // The fraction is carried over, so low rates still emit: 10 per second over 0.25 s gives
      // 2.5, spawning 2 and keeping 0.5; the next such step spawns 3.
      rateCarry_ += rateOverTime * step;
      int n = static_cast<int>(rateCarry_);
      rateCarry_ -= static_cast<float>(n);
      Spawn(n);
      time_ = to;
      remaining -= step;
      // The tolerance ends a cycle whose summed steps fall just short of it through float
      // rounding.
      if (time_ >= cycle - 1e-6f) {
        if (looping) {
          time_ = 0;
          burstDone_.assign(bursts.size(), false);
        } else {
          emitting_ = false;
        }
      }
    }
  }
  playing_ = emitting_ || !particles_.empty();
}

// Stands before the registration below because a specialisation must be declared before the first
// use that would instantiate it.
template <>
struct FieldCodec<ParticleBurst> {
  static void Read(const Json& j, ParticleBurst& v, LoadContext& ctx) {
    // Both keys are required, so the struct's default count does not fill in for a missing one.
    if (!j.isObject() || !j.contains("time") || !j.contains("count") || !j["count"].isNumberInteger())
      detail::FieldTypeError(ctx, "{\"time\": seconds, \"count\": integer}", j);
    v.time = detail::ReadFloat(j["time"], ctx);
    v.count = j["count"].get<int>();
  }
  static void Copy(const ParticleBurst& s, ParticleBurst& d, const CloneMap&) { d = s; }
};

void RegisterAnimTypes() {
  auto& reg = TypeRegistry::Get();
  reg.Add<Animator>("Animator").Field("BoolParameters", &Animator::BoolParameters).Field("speed", &Animator::speed);
  reg.Add<ParticleSystem>("ParticleSystem")
      .Field("duration", &ParticleSystem::duration)
      .Field("looping", &ParticleSystem::looping)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("seed", &ParticleSystem::seed);
}

} // namespace eng
