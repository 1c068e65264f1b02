/*
 * While the watched object is active, each late frame projects the board's corners to a screen
 * rectangle, measures the free bands around it and moves the panel into one. BoardOnScreen gives
 * the rectangle and Place does the rest, so a moving camera or a turned screen is followed without
 * an event. Place sets the panel's scale back to 1 before measuring, so the result doesn't depend
 * on the last frame's scale.
 */
#include "game/ClearOfBoard.hpp"

#include <algorithm>

#include "engine/core/Screen.hpp"
#include "engine/input/Camera.hpp"
#include "game/BoardCameraFit.hpp"
#include "game/UiBuild.hpp"

using namespace eng;

Rect ClearOfBoard::BoardOnScreen() {
  const Camera* cam = Camera::main();
  if (!cam) return {};
  const std::vector<Vector3> corners = BoardCameraFit::BoardCorners();
  if (corners.empty()) return {};
  Vector2 lo(1e30f), hi(-1e30f);
  std::vector<Vector3> screen;
  BoardCameraFit::ScreenPoints(*cam, corners, screen);
  for (const Vector3& s : screen) {
    // A corner that is not in front of the camera has no usable picture, so the rectangle is given
    // up and Place leaves the panel untouched.
    if (s.z <= 0) return {};
    lo = glm::min(lo, Vector2(s));
    hi = glm::max(hi, Vector2(s));
  }
  // The walkers and targets standing on the far edge reach above the board's picture.
  const float rise = (hi.y - lo.y) * 0.04f;
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y + rise};
}

bool ClearOfBoard::Place() {
  RectTransform* rt = Target.isAlive() ? &*Target : dynamic_cast<RectTransform*>(&transform());
  if (!rt) return false;
  const Rect board = BoardOnScreen();
  if (board.width <= 0 || board.height <= 0) return false;
  const Rect safe = Screen::safeArea();
  const float gap = static_cast<float>(Screen::height()) * Gap;
  float top = safe.y + safe.height;
  for (const Ref<RectTransform>& a : Above)
    if (a.isAlive() && a->gameObject().activeInHierarchy()) top = std::min(top, ui_build::ScreenRect(*a).y - gap);
  const float right = safe.x + safe.width, boardRight = board.x + board.width, boardTop = board.y + board.height;
  auto band = [&](char which) -> Rect {
    switch (which) {
    case 'T': return {safe.x, boardTop + gap, safe.width, top - boardTop - gap};
    case 'B': return {safe.x, safe.y, safe.width, board.y - gap - safe.y};
    case 'L': return {safe.x, safe.y, board.x - gap - safe.x, top - safe.y};
    case 'R': return {boardRight + gap, safe.y, right - boardRight - gap, top - safe.y};
    default: return {};
    }
  };
  // The panel's own size on the screen, unscaled.
  rt->SetLocalScale({1, 1, 1});
  const Rect own = ui_build::ScreenRect(*rt);
  if (own.width <= 0 || own.height <= 0) return false;
  // The scale at which both sides fit, at most 1: a panel of 400 by 200 in a band of 300 by 180
  // gets min(1, 0.75, 0.9) = 0.75.
  auto fit = [&](const Rect& r) {
    if (r.width <= 0 || r.height <= 0) return 0.0f;
    return std::min({1.0f, r.width / own.width, r.height / own.height});
  };
  char best = 0;
  float bestScale = 0;
  // The first band that reaches MinScale ends the search. If none does, the largest scale wins:
  // fits of 0.3, 0.5, 0.4 and 0.5 for TBLR with a minimum of 0.6 give B, as a tie keeps the
  // earlier band.
  for (char c : Order) {
    const float s = fit(band(c));
    if (s >= MinScale) {
      best = c;
      bestScale = s;
      break;
    }
    if (s > bestScale) {
      best = c;
      bestScale = s;
    }
  }
  if (!best || bestScale <= 0) return false;
  const Rect r = band(best);
  rt->SetLocalScale({bestScale, bestScale, 1});
  ui_build::CentreAt(*rt, {r.x + r.width * 0.5f, r.y + r.height * 0.5f});
  band_ = best;
  scale_ = bestScale;
  return true;
}

void ClearOfBoard::OnLateFrame() {
  const GameObject& shown = When.isAlive() ? *When : Target.isAlive() ? Target->gameObject() : gameObject();
  if (!shown.activeInHierarchy()) return;
  Place();
}
