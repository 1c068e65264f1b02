#include "engine/ui/Canvas.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/CameraBridge.hpp"
#include "engine/ui/UiSystem.hpp"

namespace eng {

RectTransform& Canvas::rectTransform() const {
  // A canvas is always laid out as a rectangle (also before its object first becomes active).
  if (auto* r = dynamic_cast<RectTransform*>(&transform())) return *r;
  return *gameObject().AddComponent<RectTransform>();
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled()) return false;
  return true;
}

Ref<Canvas> Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled()) {
        // The break leaves only the component loop; the climb goes on, so the last enabled canvas
        // found, the outermost, wins.
        root = cv;
        break;
      }
  return Ref<Canvas>(const_cast<Canvas*>(root));
}

Camera* Canvas::eventCamera() const {
  if (renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  Camera* cam = worldCamera.TryGet();
  // Only world space falls back to the main camera. A camera-mode canvas without one gets null,
  // which UpdatePlacement treats as an overlay.
  if (!cam && renderMode == RenderMode::WorldSpace) cam = camera_bridge::MainCamera();
  return cam;
}

void Canvas::OnCreate() { rectTransform(); }

namespace {
// Components below a canvas that comes or goes are told, so that what they cached of their root
// canvas is looked up again only then, not searched for every frame.
void TellTreeBelow(GameObject& top) {
  top.Walk([](GameObject& g) {
    for (size_t i = 0; i < g.components().size(); ++i) ComponentCalls::CanvasHierarchyChanged(*g.components()[i]);
  });
}
} // namespace

void Canvas::OnEnable() {
  if (UiSystem* s = &UiSystem::Get()) s->Add(*this);
  UpdatePlacement();
  TellTreeBelow(gameObject());
}

void Canvas::OnDisable() {
  if (UiSystem* s = UiSystem::Find()) s->Remove(*this);
  TellTreeBelow(gameObject());
}

namespace {
// Placing a canvas every frame must not mark its tree changed when nothing moved.
void SetIfChanged(RectTransform& rt, Vector3 position, Quaternion rotation, Vector3 scale) {
  // A quaternion and its negation are the same rotation, hence the absolute value of the dot
  // product.
  if (std::fabs(glm::dot(rt.rotation(), rotation)) < 1 - 1e-6f) rt.SetRotation(rotation);
  if (rt.localScale() != scale) rt.SetLocalScale(scale);
  // The tolerance grows with distance from the origin: at length 1000 a move of about 0.1 is
  // ignored.
  if (glm::length(rt.position() - position) > 1e-4f * (1 + glm::length(position))) rt.SetPosition(position);
}
} // namespace

void Canvas::UpdatePlacement() {
  if (!isRootCanvas()) return;
  RectTransform& rt = rectTransform();
  Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  float factor = 1;
  if (auto scaler = GetComponent<CanvasScaler>(); scaler.isAlive() && scaler->enabled())
    factor = scaler->FactorFor(screen);
  if (!(factor > 0) || !std::isfinite(factor)) factor = 1;
  scaleFactor_ = factor;
  if (renderMode == RenderMode::WorldSpace) return;

  Camera* cam = eventCamera();
  rt.SetAnchors(Vector2(0), Vector2(0));
  rt.SetPivot(Vector2(0.5f));
  rt.SetSizeDelta(screen / factor);
  if (!cam) {
    // World units are screen pixels.
    SetIfChanged(rt, {screen.x * 0.5f, screen.y * 0.5f, 0}, math::Identity(), Vector3(factor, factor, factor));
    return;
  }
  // Camera mode: fill the camera's view at `planeDistance`.
  float worldHeight = camera_bridge::ViewHeightAt(*cam, planeDistance);
  float s = screen.y > 0 ? worldHeight / (screen.y / factor) : 1;
  Transform& ct = camera_bridge::TransformOf(*cam);
  SetIfChanged(rt, ct.position() + ct.forward() * planeDistance, ct.rotation(), Vector3(s, s, s));
}

float CanvasScaler::FactorFor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blend in log space so that halving one side and doubling the other cancel out.
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  float m = math::Clamp01(matchWidthOrHeight);
  // For reference 800 x 600 and screen 400 x 1200 the logs are -1 and 1, so a match of 0.5 gives
  // 2^0 = 1.
  return std::exp2(lw + (lh - lw) * m);
}

void CanvasScaler::OnCreate() {
  if (auto c = GetComponent<Canvas>(); c.isAlive()) c->UpdatePlacement();
}

} // namespace eng
