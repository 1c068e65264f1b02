#pragma once
// Fits the camera to the stage's board (the objects tagged "Ground"): keeps the camera's angle,
// and moves it along its view and up axes until every corner of the board is on screen inside
// the safe area, below the top bar and clear of a band at the bottom. Runs when a stage is put in
// place and when the screen or the safe area changes.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/input/Camera.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/StageWatch.hpp"

class BoardCameraFit : public eng::Component {
public:
  eng::Ref<eng::Camera> Camera;
  // Optional: the top bar; the board stays below its lowest element shown when the stage appears
  // (the first stage's hint takes room only on that stage).
  eng::Ref<eng::RectTransform> TopBar;
  float TopBand = 0.12f;    // fraction of the safe area's height kept for the top bar
  float BottomBand = 0.04f; // and for the bottom
  float Margin = 0.03f;     // fraction of the safe area's width left at the sides
  // Optional: the elements in the screen's top corners (the buttons, and the top bar when a wide
  // screen puts it in a column). When the board comes out larger between their columns, over
  // the whole height, than below the top bar, it goes there.
  std::vector<eng::Ref<eng::RectTransform>> Aside;

  // Fits now; false when there is no camera or no board.
  bool Fit();
  // The corners of the board's boxes, world space (the top four of each box first).
  static std::vector<eng::Vector3> BoardCorners();
  // Camera::WorldToScreenPoint of each point, the camera's matrices made once for them all.
  static void ScreenPoints(const eng::Camera& cam, const std::vector<eng::Vector3>& world,
                           std::vector<eng::Vector3>& screen);
  // Where the corners must fall, in pixels: the room the last fit chose.
  eng::Rect Target() const;
  // The room below the top bar: the safe area less the bands and margins.
  eng::Rect TopTarget() const;
  // The room between the columns of `Aside` over the safe area's height (empty: none).
  eng::Rect SideTarget() const;

protected:
  void OnLateFrame() override;

private:
  StageWatch watch_;
  uint32_t screenVersion_ = 0;
  bool fitted_ = false;
  int refits_ = 0;           // frames to fit again after a change (the canvases follow a frame later)
  uint32_t ShownBar() const; // a bit per top bar element shown
  uint32_t barShown_ = 0;
  bool stroked_ = false;
  eng::Rect chosen_;
};
