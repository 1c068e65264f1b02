/*
 * Builds sprites from a checked rectangle of a texture, measures them in world units and makes
 * them loadable by path. The constructor refuses bad input, so bounds() can divide by ppu_ without
 * a check of its own. SpriteRenderer derives its size and world box from the sprite on each call,
 * so a sprite that is swapped or destroyed shows up at once. "sprite:" paths load only after
 * RegisterSpriteTypes has run.
 */
#include "engine/render/Sprite.hpp"

#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Texture2D.hpp"

namespace eng {

Sprite::Sprite(const Ref<Texture2D>& texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
               SpriteMeshType meshType)
    : texture_(texture), rect_(rect), pivot_(pivot), ppu_(pixelsPerUnit), extrude_(extrude), meshType_(meshType) {
  if (!texture.isAlive()) throw ArgumentError("Sprite: the texture is missing");
  // Written as a negated test so that NaN is refused too; `<= 0` would let it through.
  if (!(pixelsPerUnit > 0)) throw ArgumentError("Sprite: pixels per unit must be positive");
  // Touching the far edge is allowed: x = 192 with width 64 fits a texture 256 wide.
  if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.width > static_cast<float>(texture->width()) ||
      rect.y + rect.height > static_cast<float>(texture->height()))
    throw ArgumentError("Sprite: rectangle (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                        std::to_string(rect.width) + ", " + std::to_string(rect.height) +
                        ") is not inside the texture '" + texture->name() + "'");
}

Ref<Sprite> Sprite::Create(const Ref<Texture2D>& texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
                           uint32_t extrude, SpriteMeshType meshType) {
  return Assets::Create<Sprite>(texture, rect, pivot, pixelsPerUnit, extrude, meshType);
}

Bounds Sprite::bounds() const {
  const Vector2 size{rect_.width / ppu_, rect_.height / ppu_};
  // Measured from the pivot. A 200 x 100 rectangle at 100 pixels per unit is 2 x 1 units; with
  // pivot (0, 0) its centre is (1, 0.5).
  const Vector2 centre = (Vector2(0.5f, 0.5f) - pivot_) * size;
  return Bounds{Vector3(centre, 0), Vector3(size * 0.5f, 0)};
}

Vector2 SpriteRenderer::size() const {
  if (!sprite.isAlive()) return {0, 0};
  Vector3 s = sprite->bounds().size();
  return {s.x, s.y};
}

Bounds SpriteRenderer::bounds() const {
  if (!sprite.isAlive()) return Bounds{transform().position(), Vector3(0)};
  Bounds local = sprite->bounds();
  // Starts at a point of the quad itself, since a box begun at the world origin would always
  // include the origin.
  Bounds world{transform().TransformPoint(local.center), Vector3(0)};
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the signs: i = 5 gives (1, -1, 1). Rotation can make any corner the
    // outermost, so all are tried.
    Vector3 corner = local.center + Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1) * local.extents;
    world.Encapsulate(transform().TransformPoint(corner));
  }
  return world;
}

void RegisterSpriteTypes() {
  TypeRegistry::Get()
      .Add<SpriteRenderer>("SpriteRenderer")
      .Field("Sprite", &SpriteRenderer::sprite)
      .Field("Color", &SpriteRenderer::color)
      .Field("FlipX", &SpriteRenderer::flipX)
      .Field("FlipY", &SpriteRenderer::flipY)
      .Field("SortingOrder", &SpriteRenderer::sortingOrder);
  Assets::RegisterLoader("sprite:", [](const std::string& relative, const std::string&) -> std::unique_ptr<Object> {
    // Cuts at the first colon only, so "sprite:gen:bricks" asks for "gen:bricks".
    const std::string texturePath = relative.substr(relative.find(':') + 1);
    Ref<Texture2D> tex = Assets::Load<Texture2D>(texturePath);
    if (!tex.isAlive()) throw DataError(relative + ": '" + texturePath + "' is not a texture");
    // At 100 pixels per unit, a texture 256 pixels wide becomes a sprite 2.56 units wide.
    auto s =
        std::make_unique<Sprite>(tex, Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                                 Vector2(0.5f, 0.5f), 100.0f, 0, SpriteMeshType::FullRect);
    return s;
  });
}

} // namespace eng
