/*
 * Turns animation state into what the scene renderer draws. WalkPose works out a matrix from the
 * animator's clock and stores nothing between frames, so the same state gives the same pose.
 * DrawParticles rebuilds camera-facing quads from the current particles at each call and sends one
 * batch per system, in the order given. Its vertex and index buffers belong to the caller and are
 * overwritten for each system drawn.
 */
#include "engine/window/Animation.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/input/Camera.hpp"
#include "engine/render/ParticleRenderer.hpp"
#include "engine/render/Texture2D.hpp"

namespace eng {

Matrix4x4 WalkPose(GameObject& go) {
  static const int kWalk = Animator::StringToHash("Walk");
  Ref<Animator> anim = go.GetComponent<Animator>();
  if (!anim.isAlive()) anim = go.GetComponentInParent<Animator>();
  if (!anim.isAlive() || !anim->enabled() || !anim->GetBool(kWalk)) return Matrix4x4(1);
  // Two steps a second: up on each step, leaning to the stepping side.
  const float phase = anim->stateTime() * anim->speed * 2.0f * 3.14159265f * 2.0f;
  const float bob = std::fabs(std::sin(phase)) * 0.12f;
  const float sway = std::sin(phase) * 7.0f * kDeg2Rad;
  const Transform& root = anim->transform();
  const Vector3 pivot = root.position();
  // Read from the bottom up: the pivot goes to the origin, the sway turns about it, and the result
  // goes back raised by the bob. Without the pivot the lean would swing around the world origin.
  Matrix4x4 m = glm::translate(Matrix4x4(1), pivot + Vector3(0, bob, 0));
  m = glm::rotate(m, sway, root.forward());
  m = glm::translate(m, -pivot);
  return m;
}

void DrawParticles(GlRenderer& gl, Camera& cam, const std::vector<Ref<ParticleSystem>>& systems,
                   std::vector<GlQuadVertex>& verts, std::vector<uint32_t>& idx) {
  const Vector3 right = cam.transform().right(), up = cam.transform().up();
  Ref<Texture2D> puff; // the running engine's, from its asset cache (loaded there once)
  for (const Ref<ParticleSystem>& ps : systems) {
    if (!ps->enabled() || ps->particles().empty()) continue;
    GameObject& go = ps->gameObject();
    if (!(cam.cullingMask & (1 << go.layer()))) continue;
    Ref<ParticleRenderer> look = go.GetComponent<ParticleRenderer>();
    Texture2D* tex = look.isAlive() ? look->texture.TryGet() : nullptr;
    if (!tex) {
      if (!puff.isAlive()) puff = Assets::Load<Texture2D>("gen:puff");
      tex = puff.TryGet();
    }
    verts.clear();
    idx.clear();
    for (const Particle& p : ps->particles()) {
      // A lifetime of zero counts as fully aged, which avoids the division; age 1 of lifetime 4
      // gives 0.25.
      const float t = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
      Color c = Color::Lerp(p.color, ps->endColor, t);
      const Color32 c32 = ToColor32(c);
      const float h = p.size * 0.5f;
      const Vector3 r = right * h, u = up * h;
      // Indices count from the quad's first vertex: the second quad starts at 4 and gets 4, 5, 6,
      // 4, 6, 7.
      const uint32_t base = static_cast<uint32_t>(verts.size());
      verts.push_back({p.position - r - u, {0, 0}, c32});
      verts.push_back({p.position + r - u, {1, 0}, c32});
      verts.push_back({p.position + r + u, {1, 1}, c32});
      verts.push_back({p.position - r + u, {0, 1}, c32});
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
    }
    gl.DrawTriangles(verts, idx, gl.TextureId(tex), false, {}, look.isAlive() && look->additive);
  }
}

} // namespace eng
