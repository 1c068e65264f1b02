/*
 * Keeps a UI element's colour, tint, texture and mesh, and works out whether it is clipped, culled
 * or hit. Setters only raise dirty marks and the change count; the mesh is rebuilt when mesh() is
 * next read. Fades move the tint and leave the vertices alone: CrossFadeColor records the fade and
 * hands the graphic to the UI system, and TickFade advances it. Clipping, culling and hit tests
 * compare in the root canvas's local units, so masks at different depths can be intersected.
 */
#include "engine/ui/Graphic.hpp"

#include <algorithm>

#include "engine/core/Assets.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Services.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/RectTransformUtility.hpp"
#include "engine/ui/UiSystem.hpp"

namespace eng {

void Graphic::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

Ref<Texture2D> Graphic::mainTexture() const { return WhiteTexture(); }

Ref<Texture2D> Graphic::WhiteTexture() {
  // One per engine: assets die with the engine that made them.
  struct WhiteCache {
    Ref<Texture2D> texture;
  };
  Ref<Texture2D>& white = CurrentService<WhiteCache>().texture;
  // A cached texture that is no longer alive is replaced on the next call.
  if (!white.isAlive()) white = Texture2D::CreateSolid(1, 1, Color32{255, 255, 255, 255});
  return white;
}

RectTransform& Graphic::rectTransform() const {
  auto* r = dynamic_cast<RectTransform*>(&transform());
  if (!r) throw InvalidOperationError("graphic '" + name() + "' has no RectTransform");
  return *r;
}

Canvas* Graphic::canvas() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled()) return cv;
  return nullptr;
}

void Graphic::SetVerticesDirty() {
  verticesDirty_ = true;
  ++changeCount_;
}
void Graphic::SetMaterialDirty() {
  materialDirty_ = true;
  ++changeCount_;
}

void Graphic::SetTint(Color c) {
  // Cancel the fade even when the colour is equal, or the next TickFade would overwrite the tint
  // set here.
  fade_.active = false;
  if (c == tint_) return;
  tint_ = c;
  ++changeCount_;
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  if (!useRGB && !useAlpha) return;
  Color to = target;
  // Channels left out keep their current tint: from (0.5, 0.5, 0.5, 1), CrossFadeAlpha to 0 aims
  // at (0.5, 0.5, 0.5, 0).
  if (!useRGB) to = {tint_.r, tint_.g, tint_.b, target.a};
  if (!useAlpha) to.a = tint_.a;
  // A zero duration must not get past here, since TickFade divides by it. An inactive graphic
  // takes the final tint at once.
  if (duration <= 0 || !isActiveAndEnabled()) {
    SetTint(to);
    return;
  }
  fade_ = {true, tint_, to, duration, 0, ignoreTimeScale, useAlpha, useRGB};
  UiSystem::Get().StartFade(*this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  CrossFadeColor({1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::TickFade(float scaledDt, float unscaledDt) {
  if (!fade_.active) return;
  fade_.elapsed += fade_.unscaled ? unscaledDt : scaledDt;
  float t = math::Clamp01(fade_.elapsed / fade_.duration);
  // With duration 0.2 and elapsed 0.05, t is 0.25; from t = 1 the exact target is taken, without
  // rounding.
  Color c = t >= 1 ? fade_.to : Color::Lerp(fade_.from, fade_.to, t);
  if (!(c == tint_)) {
    tint_ = c;
    ++changeCount_;
  }
  if (t >= 1) fade_.active = false;
}

const UIMesh& Graphic::mesh() {
  if (verticesDirty_) {
    helper_.Clear();
    OnPopulateMesh(helper_);
    helper_.FillMesh(mesh_);
    // Cleared last, so an OnPopulateMesh that throws is tried again on the next call; a dirty mark
    // set inside it is lost.
    verticesDirty_ = false;
  }
  return mesh_;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  // Relative to the pivot: a 100 x 50 rectangle with a centred pivot spans -50..50 by -25..25.
  Rect r = rectTransform().rect();
  Color32 c = ToColor32(color_);
  vh.AddVert({r.xMin(), r.yMin(), 0}, c, {0, 0, 0, 0});
  vh.AddVert({r.xMin(), r.yMax(), 0}, c, {0, 1, 0, 0});
  vh.AddVert({r.xMax(), r.yMax(), 0}, c, {1, 1, 0, 0});
  vh.AddVert({r.xMax(), r.yMin(), 0}, c, {1, 0, 0, 0});
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

void Graphic::OnEnable() {
  UiSystem::Get().Add(*this);
  SetAllDirty();
}
void Graphic::OnDisable() {
  fade_.active = false;
  if (UiSystem* s = UiSystem::Find()) s->Remove(*this);
}

namespace {
// The axis-aligned bounds of a rect transform's rectangle in `space`'s local units.
Rect BoundsIn(const RectTransform& rt, const Transform& space) {
  // All four corners are needed because the rectangle may be turned: a 100 x 100 square at 45
  // degrees has bounds about 141 wide.
  Vector3 corners[4];
  rt.GetWorldCorners(corners);
  Vector2 mn(kMaxFloat), mx(-kMaxFloat);
  for (auto& w : corners) {
    Vector3 l = space.InverseTransformPoint(w);
    mn = glm::min(mn, Vector2(l.x, l.y));
    mx = glm::max(mx, Vector2(l.x, l.y));
  }
  return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Disjoint inputs give a zero size, not a negative one: 0..10 and 20..30 yield x0 = 20, x1 = 10,
  // width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
} // namespace

// Intersects the active masks from this object up to and including the root canvas's object. `out`
// is written only when a mask is found, so callers must check the result first.
bool Graphic::GetClipRect(Rect& out) const {
  if (!isMaskable()) return false;
  Canvas* c = canvas();
  if (!c) return false;
  const Transform& space = c->rootCanvas()->transform();
  bool clipped = false;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    for (auto& comp : t->gameObject().components()) {
      auto* m = dynamic_cast<RectMask*>(comp.get());
      if (!m || !m->isActiveAndEnabled()) continue;
      Rect r = BoundsIn(m->rectTransform(), space);
      out = clipped ? Intersect(out, r) : r;
      clipped = true;
    }
    if (&t->gameObject() == &c->rootCanvas()->gameObject()) break;
  }
  return clipped;
}

bool Graphic::culled() const {
  Rect clip;
  if (!GetClipRect(clip)) return false;
  Canvas* c = canvas();
  Rect mine = BoundsIn(rectTransform(), c->rootCanvas()->transform());
  // Touching edges count as outside: a graphic ending at x = 50 is culled by a clip starting at
  // 50.
  return mine.xMax() <= clip.xMin() || mine.xMin() >= clip.xMax() || mine.yMax() <= clip.yMin() ||
         mine.yMin() >= clip.yMax();
}

bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera) const {
  const RectTransform& rt = rectTransform();
  if (!RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint, eventCamera)) return false;
  Rect clip;
  if (!GetClipRect(clip)) return true;
  Vector3 world;
  RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, screenPoint, eventCamera, world);
  // The clip rectangle is in root canvas units, so the hit point goes through world space to get
  // there. canvas() cannot be null here, as GetClipRect has just succeeded.
  Vector3 l = canvas()->rootCanvas()->transform().InverseTransformPoint(world);
  return l.x >= clip.xMin() && l.x <= clip.xMax() && l.y >= clip.yMin() && l.y <= clip.yMax();
}

Ref<Texture2D> Image::mainTexture() const { return texture_.isAlive() ? texture_ : WhiteTexture(); }

void Image::SetTexture(const Ref<Texture2D>& t) {
  texture_ = t;
  // The vertices do not depend on the texture, so the mesh is kept.
  SetMaterialDirty();
}

RectTransform& RectMask::rectTransform() const {
  auto* r = dynamic_cast<RectTransform*>(&transform());
  if (!r) throw InvalidOperationError("rect mask '" + name() + "' has no RectTransform");
  return *r;
}
void RectMask::OnEnable() { UiSystem::Get().MasksChanged(*this); }
void RectMask::OnDisable() {
  if (UiSystem* s = UiSystem::Find()) s->MasksChanged(*this);
}

} // namespace eng
