/*
 * Keeps the ambient colour in a service that getter and setter look up on each call, and registers
 * the light component's fields and type names.
 */
#include "engine/render/Light.hpp"

#include "engine/core/Registry.hpp"
#include "engine/core/Services.hpp"

namespace eng {
namespace {
// The engine's ambient light.
struct Ambient {
  Color color{0.45f, 0.47f, 0.52f, 1};
};
} // namespace

Color RenderSettings::ambientLight() { return CurrentService<Ambient>().color; }
void RenderSettings::SetAmbientLight(Color c) { CurrentService<Ambient>().color = c; }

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
