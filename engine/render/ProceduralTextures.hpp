#pragma once
// The game's textures, made at load time so the repository holds no binary art: the asset
// scheme "gen:" names one ("gen:bricks", "gen:grass", ...). Each is seamless where it tiles.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.hpp"

namespace eng {

class Texture2D;

namespace ProceduralTextures {
// The names "gen:" knows.
const std::vector<std::string>& Names();
// A new texture of that name; raises DataError for an unknown name.
std::unique_ptr<Texture2D> Make(const std::string& name);
} // namespace ProceduralTextures

} // namespace eng
