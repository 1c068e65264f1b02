#pragma once
// Graphics: the drawable elements of a canvas.
//
// A graphic fills a mesh (OnPopulateMesh) in its rect transform's local units when its vertices
// are dirty; the drawing reads mesh(), mainTexture(), tint(), GetClipRect() and follows
// changeCount() to know when to upload again. The colour is baked into the vertices; the tint
// (what colour cross-fades animate) multiplies them when drawn.
#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/UIVertex.hpp"

namespace eng {

class Canvas;
class Camera;
class RectTransform;
class Texture2D;

class Graphic : public Component {
public:
  Color color() const { return color_; }
  void SetColor(Color c);
  bool raycastTarget = true;

  // The texture to draw with; the shared plain white one when the graphic has none.
  virtual Ref<Texture2D> mainTexture() const;
  // The shared 1 x 1 white texture of graphics.
  static Ref<Texture2D> WhiteTexture();

  RectTransform& rectTransform() const; // raises InvalidOperationError when the object has none
  // The nearest canvas on this object or above; null when there is none.
  Canvas* canvas() const;

  void SetVerticesDirty();
  void SetMaterialDirty();
  void SetAllDirty() {
    SetVerticesDirty();
    SetMaterialDirty();
  }
  bool verticesDirty() const { return verticesDirty_; }
  bool materialDirty() const { return materialDirty_; }

  // Colour cross-fade of the tint. A zero duration sets it at once.
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  Color tint() const { return tint_; }
  void SetTint(Color c);
  bool fading() const { return fade_.active; }

  // The drawing side. The mesh is rebuilt here when the vertices are dirty.
  const UIMesh& mesh();
  // Takes back the material-dirty mark (the drawing has bound the new texture).
  void ClearMaterialDirty() { materialDirty_ = false; }
  // Grows on every change the drawing must follow: mesh, texture, tint, clipping.
  uint32_t changeCount() const { return changeCount_; }
  // The clip rectangle of the rect masks above, in the root canvas's local units; false when the
  // graphic is not clipped. A graphic wholly outside its clip rectangle is culled.
  bool GetClipRect(Rect& out) const;
  bool culled() const;

  // Whether a pointer at `screenPoint` hits this graphic (its rectangle, inside its masks).
  virtual bool Raycast(Vector2 screenPoint, Camera* eventCamera) const;

  // Advances the cross-fade (the engine calls it once per frame).
  void TickFade(float scaledDt, float unscaledDt);

protected:
  virtual void OnPopulateMesh(VertexHelper& vh);
  void OnRectDimensionsChanged() override { SetVerticesDirty(); }
  void OnTransformParentChanged() override { SetAllDirty(); }
  void OnEnable() override;
  void OnDisable() override;
  // Maskable graphics are clipped by the rect masks above them.
  virtual bool isMaskable() const { return false; }

  Color color_ = Color::White();

private:
  struct Fade {
    bool active = false;
    Color from, to;
    float duration = 0, elapsed = 0;
    bool unscaled = true, alpha = true, rgb = true;
  } fade_;
  Color tint_ = Color::White();
  UIMesh mesh_;
  VertexHelper helper_;
  bool verticesDirty_ = true;
  bool materialDirty_ = true;
  uint32_t changeCount_ = 1;
};

class MaskableGraphic : public Graphic {
public:
  bool maskable = true;

protected:
  bool isMaskable() const override { return maskable; }
};

// A textured rectangle.
class Image : public MaskableGraphic {
public:
  Ref<Texture2D> mainTexture() const override;
  Ref<Texture2D> texture() const { return texture_; }
  void SetTexture(const Ref<Texture2D>& t);

private:
  friend void RegisterUiTypes();
  Ref<Texture2D> texture_;
};

// Clips the maskable graphics below it to its own rectangle.
class RectMask : public Component {
public:
  RectTransform& rectTransform() const;

protected:
  void OnEnable() override;
  void OnDisable() override;
};

} // namespace eng
