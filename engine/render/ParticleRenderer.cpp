/*
 * Registers the particle look component, binding its texture and blend flag to the field names
 * used in files.
 */
#include "engine/render/ParticleRenderer.hpp"

#include "engine/core/Registry.hpp"
#include "engine/render/Texture2D.hpp"

namespace eng {

void RegisterParticleRendererType() {
  TypeRegistry::Get()
      .Add<ParticleRenderer>("ParticleRenderer")
      .Field("Texture", &ParticleRenderer::texture)
      .Field("Additive", &ParticleRenderer::additive);
}

} // namespace eng
