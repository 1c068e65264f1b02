#pragma once
// Canvases: the roots of user-interface trees, and the scaler that sizes a root canvas.
//
// A root canvas takes its rectangle from the screen: its size (its rect transform's size delta)
// is the screen size divided by the scale factor, in canvas units.
//   screen-space overlay (0): placed so that world units are screen pixels;
//   screen-space camera (1):  placed `planeDistance` in front of its camera, filling the view
//                             (with no camera it behaves as an overlay);
//   world space (2):          its rect transform is left as the scene sets it.
// A canvas below another canvas is nested: it is laid out like any element of its root.
#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

class Camera;

enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;   // for the camera and world-space modes
  float planeDistance = 100; // world units in front of the camera (camera mode)
  int sortingOrder = 0;      // higher draws later and receives pointers first

  // No enabled canvas on an ancestor.
  bool isRootCanvas() const;
  // The outermost canvas above (or this one).
  Ref<Canvas> rootCanvas() const;
  RectTransform& rectTransform() const;
  // Canvas units per screen pixel, inverted: the factor the scaler chose (1 without a scaler).
  float scaleFactor() const { return scaleFactor_; }
  // The camera that renders the canvas and maps pointers for it (null for an overlay).
  Camera* eventCamera() const;

  // Sizes and places a root canvas from the current screen (the engine does this every frame).
  void UpdatePlacement();

protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

private:
  float scaleFactor_ = 1;
};

enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// Chooses the scale factor of the root canvas on its object.
class CanvasScaler : public Component {
public:
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;                 // constant pixel size
  Vector2 referenceResolution{800, 600}; // scale with screen size
  float matchWidthOrHeight = 0;          // 0: match the width, 1: the height, between: blend

  // The factor for a screen of this size.
  float FactorFor(Vector2 screen) const;

protected:
  void OnCreate() override;
};

} // namespace eng
