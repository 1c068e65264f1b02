#pragma once
// Sprites made from textures, and pixel sizes of textures and sprites. These join the mask and
// outline operations of Texture2DExtension (toolkit/image/Texture2DExtension.hpp).
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture2D.hpp"

namespace Quorvel::Texture2DExtension {

// A new sprite over the whole texture: pivot at the centre, 100 pixels per world unit, no
// extrusion, full-rectangle mesh. The caller owns it.
eng::Ref<eng::Sprite> CreateSprite(const eng::Ref<eng::Texture2D>& texture);
// (width, height) in pixels.
eng::Vector2Int Size(const eng::Texture2D& texture);
inline eng::Vector2Int Size(const eng::Ref<eng::Texture2D>& texture) { return Size(*texture); }

} // namespace Quorvel::Texture2DExtension

namespace Quorvel::SpriteExtension {

// The pixel size of the whole texture the sprite lies on (not of the sprite's own rectangle).
eng::Vector2Int Size(const eng::Ref<eng::Sprite>& sprite);

} // namespace Quorvel::SpriteExtension
