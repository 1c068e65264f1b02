#pragma once
// The user-interface system: knows the live canvases, graphics, masks and layout groups, places
// the root canvases from the screen, advances colour fades, runs the layout and finds the
// graphics under a screen point.
//
// Frame phases it uses: input (canvases placed and laid out before pointer events are found),
// after the per-frame step (fades advance), after the late step (layout, placement for drawing).
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.hpp"
#include "engine/core/Math.hpp"

namespace eng {

class Canvas;
class Graphic;
class LayoutGroup;
class RectMask;
class Camera;
class UiRaycaster;

struct UiRaycastHit {
  Graphic* graphic = nullptr;
  Canvas* rootCanvas = nullptr;
  Vector3 worldPosition{0};
  float distance = 0; // from the event camera; 0 for overlays
};

class UiSystem final : public EngineSystem {
public:
  static UiSystem& Get();  // the running engine's
  static UiSystem* Find(); // null when no engine or no system
  UiSystem();
  ~UiSystem() override;
  void Shutdown() override;

  void Input() override;
  void AfterFrame() override;
  void AfterLateFrame() override;

  void Add(Canvas& c);
  void Remove(Canvas& c);
  void Add(Graphic& g);
  void Remove(Graphic& g);
  void Add(LayoutGroup& l);
  void Remove(LayoutGroup& l);
  void MasksChanged(RectMask& m);
  void StartFade(Graphic& g);

  // Places every root canvas and runs the layout groups now.
  void UpdateLayout();

  // Enabled root canvases, back to front: camera and world canvases by sorting order then by
  // distance (far first), overlays last by sorting order.
  std::vector<Canvas*> RootCanvasesInDrawOrder() const;
  // The enabled graphics of a root canvas's tree (nested canvases included), in draw order.
  void CollectGraphics(const Canvas& root, std::vector<Graphic*>& out) const;
  // Every raycast-target graphic under the screen point, front first.
  void Raycast(Vector2 screenPoint, std::vector<UiRaycastHit>& out) const;

  const std::vector<Canvas*>& canvases() const { return canvases_; }
  const std::vector<Graphic*>& graphics() const { return graphics_; }
  // Finds the graphics under a pointer for the event system (which the engine's table hands it).
  UiRaycaster& raycaster() { return *raycaster_; }

private:
  std::vector<Canvas*> canvases_;
  std::vector<Graphic*> graphics_;
  std::vector<LayoutGroup*> layouts_;
  std::vector<Ref<Graphic>> fading_;
  std::unique_ptr<UiRaycaster> raycaster_;
};

} // namespace eng
