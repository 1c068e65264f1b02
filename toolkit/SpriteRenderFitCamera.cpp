/*
 * Holds two per-frame components and their registration. One logs a sprite's measurements, then
 * sets a uniform local scale from texture size, screen aspect and orthographic size; the other
 * destroys its object once its particle system stops. They share no state, and scene files can
 * name them only after the registration function has run.
 */
#include "toolkit/SpriteRenderFitCamera.hpp"

#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Transform.hpp"
#include "toolkit/ComponentExtension.hpp"
#include "toolkit/ScreenUtil.hpp"
#include "toolkit/TextureSpriteExtension.hpp"

namespace Quorvel {
namespace {
std::string Text(eng::Vector2 v) { return eng::text::Format("({0}, {1})", v.x, v.y); }
std::string Text(eng::Vector3 v) { return eng::text::Format("({0}, {1}, {2})", v.x, v.y, v.z); }
std::string Text(const eng::Bounds& b) { return "Center: " + Text(b.center) + ", Extents: " + Text(b.extents); }
std::string Text(const eng::Rect& r) {
  return eng::text::Format("(x:{0}, y:{1}, width:{2}, height:{3})", r.x, r.y, r.width, r.height);
}
} // namespace

// SpriteView, its sprite and Camera must be assigned before the first frame, since each is
// dereferenced directly.
void SpriteRenderFitCamera::OnFrame() {
  eng::SpriteRenderer& view = *SpriteView;
  const eng::Ref<eng::Sprite>& sprite = view.sprite;
  const eng::Vector2Int px = SpriteExtension::Size(sprite);
  eng::Log::Debug(kLogChannel, "size: " + Text(view.size()) + "\nbounds: " + Text(sprite->bounds()) +
                                   "\nrect: " + Text(sprite->rect()) + "\ntextureRect: " + Text(sprite->textureRect()));
  // A perspective camera leaves the scale as it was, though the report above is still logged.
  if (!Camera->orthographic) return;
  // Converted to float so that w / h keeps its fraction: 512 / 1024 gives 0.5, where integers
  // would give 0.
  const float w = static_cast<float>(px.x), h = static_cast<float>(px.y);
  const float A = ScreenUtil::AspectRatio();
  const float S = Camera->orthographicSize;
  const float factor = A > w / h ? w / (S * A + S * A) : h / (S + S);
  const float scale = factor * 0.01f;
  view.transform().SetLocalScale(eng::Vector3(scale, scale, scale));
}

void ParticleDestroy::OnCreate() {
  // The effect is meaningless without its particle system; give the object one, as adding this
  // component in the editor would.
  if (!GetComponent<eng::ParticleSystem>().isAlive()) gameObject().AddComponent<eng::ParticleSystem>();
}

void ParticleDestroy::OnFrame() {
  eng::Ref<eng::ParticleSystem> ps =
      ComponentExtension::GetComponentInstance<eng::ParticleSystem>(eng::Ref<eng::Component>(this), _ParticleSystem);
  // The liveness test comes first because isStopped() needs a live system; without one the object
  // stays.
  if (ps.isAlive() && ps->isStopped()) SceneObjectExtension::Destroy(gameObjectRef());
}

void RegisterRenderToolkitTypes() {
  eng::detail::LeaveOutOfTypeNames("Quorvel::");
  // The strings are the keys scene files use, so renaming one breaks existing files.
  eng::TypeRegistry::Get()
      .Add<SpriteRenderFitCamera>("SpriteRenderFitCamera")
      .Field("SpriteView", &SpriteRenderFitCamera::SpriteView)
      .Field("Camera", &SpriteRenderFitCamera::Camera);
  // No field is registered: _ParticleSystem is obtained at run time in OnFrame.
  eng::TypeRegistry::Get().Add<ParticleDestroy>("ParticleDestroy");
}

} // namespace Quorvel
