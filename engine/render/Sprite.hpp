#pragma once
// Sprites (a rectangle of a texture with a pivot and a pixel density) and the component that
// draws one as a flat quad in the scene.
#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/DrawableEvents.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class Texture2D;

enum class SpriteMeshType : int32_t { FullRect = 0, Tight = 1 };

class Sprite : public Object {
public:
  // rect: pixels of the texture, origin bottom-left; pivot: fraction of rect (0.5, 0.5 = centre);
  // pixelsPerUnit: texture pixels per world unit (usually 100).
  Sprite(const Ref<Texture2D>& texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
         SpriteMeshType meshType);
  // A new sprite asset; it belongs to the caller, who destroys it.
  static Ref<Sprite> Create(const Ref<Texture2D>& texture, Rect rect, Vector2 pivot, float pixelsPerUnit = 100.0f,
                            uint32_t extrude = 0, SpriteMeshType meshType = SpriteMeshType::Tight);

  const Ref<Texture2D>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  // The sprite's rectangle on its texture (the same as rect(): sprites are never packed here).
  Rect textureRect() const { return rect_; }
  Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; } // pixels
  Vector2 normalizedPivot() const { return pivot_; }
  float pixelsPerUnit() const { return ppu_; }
  uint32_t extrude() const { return extrude_; }
  SpriteMeshType meshType() const { return meshType_; }
  // Local bounds in world units, the pivot at the origin.
  Bounds bounds() const;

private:
  Ref<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float ppu_;
  uint32_t extrude_;
  SpriteMeshType meshType_;
};

class SpriteRenderer : public Component {
public:
  Ref<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0; // higher draws later (on top)

  // The drawing size in world units: the sprite's size (zero without a sprite).
  Vector2 size() const;
  Bounds bounds() const; // world-space box of the drawn quad

protected:
  void OnEnable() override { DrawableEvents::Joined(*this, DrawableKind::Sprite); }
  void OnDisable() override { DrawableEvents::Left(*this, DrawableKind::Sprite); }
  void OnDestroyed() override { DrawableEvents::Left(*this, DrawableKind::Sprite); }
  void OnTransformParentChanged() override { DrawableEvents::Moved(*this, DrawableKind::Sprite); }
};

// Registers SpriteRenderer and the "sprite:" asset scheme ("sprite:textures/a.png" is a sprite
// over the whole texture). Called from RegisterDrawTypes.
void RegisterSpriteTypes();

} // namespace eng
