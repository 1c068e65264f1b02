#pragma once
// How an object's particle system looks: the texture of its camera-facing quads and the blend.
// A particle system without one draws soft white puffs with normal blending.
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class Texture2D;

// File fields: "Texture" ({"asset": "gen:flash"}), "Additive".
class ParticleRenderer final : public Component {
public:
  Ref<Texture2D> texture;
  bool additive = false; // light adds up (sparks, fireworks); otherwise it covers (smoke)
};

void RegisterParticleRendererType();

} // namespace eng
