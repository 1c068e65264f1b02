/*
 * Hooks the drawing component types and the "gen:" texture loader into the engine's registries in
 * one call.
 */
#include "engine/render/DrawTypes.hpp"

#include "engine/core/Assets.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/ParticleRenderer.hpp"
#include "engine/render/ProceduralTextures.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture2D.hpp"

namespace eng {

void RegisterDrawTypes() {
  RegisterLightTypes();
  RegisterSpriteTypes();
  RegisterParticleRendererType();
  Assets::RegisterLoader("gen:", [](const std::string& relative, const std::string&) -> std::unique_ptr<Object> {
    // Keeps what follows the first colon; with no colon, npos + 1 wraps to 0 and the whole string
    // stays.
    return ProceduralTextures::Make(relative.substr(relative.find(':') + 1));
  });
}

} // namespace eng
