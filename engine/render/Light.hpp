#pragma once
// Lights of the scene. The drawing uses the first active directional light (the sun) and the
// scene-wide ambient colour; with no light at all, a default sun from above and in front.
#include "engine/core/Component.hpp"
#include "engine/core/DrawableEvents.hpp"
#include "engine/core/Math.hpp"

namespace eng {

enum class LightType : int32_t { Spot = 0, Directional = 1, Point = 2 };

// Shines along its transform's forward (+z). File fields: "Type", "Color", "Intensity".
class Light final : public Component {
public:
  LightType type = LightType::Directional;
  Color color{1.0f, 0.96f, 0.9f, 1};
  float intensity = 1.0f;

protected:
  void OnEnable() override { DrawableEvents::Joined(*this, DrawableKind::Light); }
  void OnDisable() override { DrawableEvents::Left(*this, DrawableKind::Light); }
  void OnDestroyed() override { DrawableEvents::Left(*this, DrawableKind::Light); }
  void OnTransformParentChanged() override { DrawableEvents::Moved(*this, DrawableKind::Light); }
};

// Scene-wide drawing settings.
class RenderSettings {
public:
  static Color ambientLight();
  static void SetAmbientLight(Color c);
};

void RegisterLightTypes();

} // namespace eng
