#pragma once
// What the drawing adds to animation state: the walk of walkers and particle quads.
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/GlRenderer.hpp"

namespace eng {

class GameObject;
class Camera;
class ParticleSystem;

// The offset of a walker's look while its animator's "Walk" is true: a bob and a sway, applied
// in world space before the object's own transform. Identity otherwise.
Matrix4x4 WalkPose(GameObject& go);
// Draws the given particle systems (in that order) seen by `cam` as camera-facing quads.
void DrawParticles(GlRenderer& gl, Camera& cam, const std::vector<Ref<ParticleSystem>>& systems,
                   std::vector<GlQuadVertex>& verts, std::vector<uint32_t>& idx);

} // namespace eng
