/*
 * Builds sprites that cover a whole texture and reports pixel sizes, a sprite's size being read
 * from its texture.
 */
#include "toolkit/TextureSpriteExtension.hpp"

namespace Quorvel {

eng::Ref<eng::Sprite> Texture2DExtension::CreateSprite(const eng::Ref<eng::Texture2D>& texture) {
  // Dereferenced for its size, so the texture must be alive; 64 by 32 pixels give the rectangle
  // (0, 0, 64, 32).
  const eng::Texture2D& t = *texture.Get();
  return eng::Sprite::Create(texture, eng::Rect(0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())),
                             eng::Vector2(0.5f, 0.5f), 100.0f, 0, eng::SpriteMeshType::FullRect);
}

eng::Vector2Int Texture2DExtension::Size(const eng::Texture2D& texture) { return {texture.width(), texture.height()}; }

eng::Vector2Int SpriteExtension::Size(const eng::Ref<eng::Sprite>& sprite) {
  return Texture2DExtension::Size(sprite->texture());
}

} // namespace Quorvel
