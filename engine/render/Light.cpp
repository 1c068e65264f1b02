/*
 * Keeps the ambient colour in one process-wide variable and registers the light component's fields
 * under their file names.
 */
#include "engine/render/Light.hpp"

#include "engine/core/Registry.hpp"

namespace eng {
namespace {
Color g_ambient{0.45f, 0.47f, 0.52f, 1};
}

Color RenderSettings::ambientLight() { return g_ambient; }
void RenderSettings::SetAmbientLight(Color c) { g_ambient = c; }

void RegisterLightTypes() {
  // These numbers must match the LightType enumerators.
  EnumNames::Register<LightType>({{"Spot", 0}, {"Directional", 1}, {"Point", 2}});
  TypeRegistry::Get()
      .Add<Light>("Light")
      .Field("Type", &Light::type)
      .Field("Color", &Light::color)
      .Field("Intensity", &Light::intensity);
}

} // namespace eng
