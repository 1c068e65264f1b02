#include "game/BoardCameraFit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneQueries.hpp"
#include "engine/core/Screen.hpp"
#include "engine/mesh/Mesh.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/ui/RectTransformUtility.hpp"
#include "game/UiBuild.hpp"
#include "game/wall/WallMesh.hpp"

using namespace eng;

namespace {
bool OnGround(const GameObject& g) {
  for (const Transform* t = &g.transform(); t; t = t->parent())
    if (t->gameObject().CompareTag("Ground")) return true;
  return false;
}
} // namespace

std::vector<Vector3> BoardCameraFit::BoardCorners() {
  std::vector<Vector3> out;
  // The mesh filters in the order of a walk of the scenes. A drawn wall is not board: its
  // subtree (the wall and its capsules, thousands on a long stroke) is left out, so that this
  // walk (every frame while a panel is kept clear of the board) does not grow with the stroke.
  VisitActiveObjects([&](GameObject& g) {
    const bool ground = OnGround(g);
    if (!ground) return WallMesh::IsWallObject(g) ? ObjectWalk::Skip : ObjectWalk::Descend;
    for (size_t i = 0; i < g.components().size(); ++i) {
      const auto* f = dynamic_cast<const MeshFilter*>(g.components()[i].get());
      if (!f || !f->mesh().isAlive()) continue;
      if (!g.GetComponent<MeshRenderer>().isAlive()) continue;
      const Bounds b = f->mesh()->bounds();
      const Vector3 lo = b.min(), hi = b.max();
      const Transform& t = f->transform();
      for (float y : {hi.y, lo.y})
        for (float x : {lo.x, hi.x})
          for (float z : {lo.z, hi.z}) out.push_back(t.TransformPoint({x, y, z}));
    }
    return ObjectWalk::Descend;
  });
  return out;
}

void BoardCameraFit::ScreenPoints(const eng::Camera& cam, const std::vector<Vector3>& world,
                                  std::vector<Vector3>& screen) {
  // Camera::WorldToScreenPoint's steps, with the matrices and the pixel rectangle made once for
  // all the points rather than for each.
  const Matrix4x4 view = cam.worldToCameraMatrix(), projection = cam.projectionMatrix();
  const Rect pixels = cam.pixelRect();
  screen.resize(world.size());
  for (size_t i = 0; i < world.size(); ++i) {
    const Vector4 eye = view * Vector4(world[i], 1);
    const Vector4 clip = projection * eye;
    const float w = clip.w != 0 ? clip.w : 1e-20f;
    const Vector3 v((clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -eye.z);
    screen[i] = Vector3(pixels.x + v.x * pixels.width, pixels.y + v.y * pixels.height, v.z);
  }
}

Rect BoardCameraFit::TopTarget() const {
  Rect s = Screen::safeArea();
  if (s.width <= 0 || s.height <= 0)
    s = Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  const float bottom = s.height * BottomBand, side = s.width * Margin;
  float topEdge = s.y + s.height - s.height * TopBand;
  if (TopBar.isAlive() && TopBar->gameObject().activeInHierarchy()) {
    auto bottomOf = [](const RectTransform& rt) {
      Vector3 c[4];
      rt.GetWorldCorners(c);
      float low = 1e30f;
      for (const Vector3& w : c) low = std::min(low, RectTransformUtility::WorldToScreenPoint(nullptr, w).y);
      return low;
    };
    // The lowest element shown: a stage without the first stage's hint gets its room. With
    // nothing shown (a screen change after the stage was decided) the whole bar counts.
    float low = 1e30f;
    bool shown = false;
    for (int i = 0; i < TopBar->childCount(); ++i) {
      auto* child = dynamic_cast<RectTransform*>(&TopBar->GetChild(i));
      if (!child || !child->gameObject().activeInHierarchy()) continue;
      low = std::min(low, bottomOf(*child));
      shown = true;
    }
    if (!shown) low = bottomOf(*TopBar);
    topEdge = std::min(topEdge, low - s.height * Margin);
  }
  const float y = s.y + bottom;
  return Rect(s.x + side, y, s.width - 2 * side, std::max(1.0f, topEdge - y));
}

Rect BoardCameraFit::SideTarget() const {
  Rect s = Screen::safeArea();
  if (s.width <= 0 || s.height <= 0)
    s = Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  const float side = s.width * Margin, mid = s.x + s.width * 0.5f;
  float left = s.x + side, right = s.x + s.width - side;
  auto avoid = [&](const RectTransform& rt) {
    const Rect r = ui_build::ScreenRect(rt);
    if (r.width <= 0 || r.height <= 0) return true;
    if (r.x < mid && r.x + r.width > mid) return false; // across the middle: no columns
    if (r.x + r.width * 0.5f < mid)
      left = std::max(left, r.x + r.width + side);
    else
      right = std::min(right, r.x - side);
    return true;
  };
  bool any = false;
  for (const Ref<RectTransform>& a : Aside) {
    if (!a.isAlive() || !a->gameObject().activeInHierarchy()) continue;
    // A bar of elements counts by the ones shown.
    bool child = false;
    if (TopBar.isAlive() && a.Is(&*TopBar))
      for (int i = 0; i < a->childCount(); ++i) {
        auto* c = dynamic_cast<RectTransform*>(&a->GetChild(i));
        if (!c || !c->gameObject().activeInHierarchy()) continue;
        child = true;
        if (!avoid(*c)) return {};
      }
    if (!child && !avoid(*a)) return {};
    any = true;
  }
  if (!any || right - left <= 1) return {};
  const float bottom = s.y + s.height * BottomBand, top = s.y + s.height * (1 - Margin);
  return Rect(left, bottom, right - left, std::max(1.0f, top - bottom));
}

Rect BoardCameraFit::Target() const { return fitted_ && chosen_.width > 0 ? chosen_ : TopTarget(); }

bool BoardCameraFit::Fit() {
  if (!Camera.isAlive()) return false;
  const std::vector<Vector3> corners = BoardCorners();
  if (corners.empty()) return false;
  eng::Camera& cam = *Camera;
  Transform& t = cam.transform();
  const Vector3 fwd = glm::normalize(t.forward()), up = glm::normalize(t.up()), right = glm::normalize(t.right());
  Vector3 centre(0);
  for (auto& c : corners) centre += c;
  centre /= static_cast<float>(corners.size());
  float radius = 0;
  for (auto& c : corners) radius = std::max(radius, glm::length(c - centre));
  const float lo = radius * 0.2f + cam.nearClipPlane, hi = radius * 40 + 1;
  std::vector<Vector3> screen;

  // The camera looks at the board's centre from `d` away, shifted by (sx, sy) across the view.
  // Finds the nearest distance at which the corners fit `target`, with the board centred in it;
  // returns the camera's place there and the distance.
  auto solve = [&](const Rect& target, Vector3& at) {
    const Vector2 mid(target.x + target.width * 0.5f, target.y + target.height * 0.5f);
    float sx = 0, sy = 0;
    auto place = [&](float d) { t.SetPosition(centre - fwd * d + right * sx + up * sy); };
    auto extent = [&](Vector2& elo, Vector2& ehi) {
      elo = Vector2(1e30f);
      ehi = Vector2(-1e30f);
      ScreenPoints(cam, corners, screen);
      for (const Vector3& p : screen) {
        if (p.z <= cam.nearClipPlane) return false;
        elo = glm::min(elo, Vector2(p));
        ehi = glm::max(ehi, Vector2(p));
      }
      return true;
    };
    auto fits = [&](float d) {
      place(d);
      Vector2 elo, ehi;
      if (!extent(elo, ehi)) return false;
      return ehi.x - elo.x <= target.width && ehi.y - elo.y <= target.height;
    };
    auto nearest = [&] {
      float a = lo, b = hi;
      for (int i = 0; i < 40; ++i) {
        const float m = 0.5f * (a + b);
        (fits(m) ? b : a) = m;
      }
      return b;
    };
    for (int pass = 0; pass < 4; ++pass) {
      const float b = nearest();
      // Centre the board's picture in the target at that distance (the view is tilted, so the
      // centre of the picture is not the picture of the centre).
      place(b);
      Vector2 pl, ph;
      if (!extent(pl, ph)) break;
      const Vector2 off = (pl + ph) * 0.5f - mid;
      const float pixelsPerUnit =
          static_cast<float>(Screen::height()) / (2 * b * std::tan(cam.fieldOfView * 0.5f * kDeg2Rad));
      sx += off.x / pixelsPerUnit;
      sy += off.y / pixelsPerUnit;
    }
    // Final distance for the last shift, a touch further for safety.
    const float b = nearest() * 1.01f;
    place(b);
    at = t.position();
    return b;
  };
  const Rect top = TopTarget();
  Vector3 at;
  float distance = solve(top, at);
  chosen_ = top;
  // Beside the columns of buttons (a wide screen) when the board comes out larger there.
  const Rect side = SideTarget();
  if (side.width > 0) {
    Vector3 sideAt;
    const float d = solve(side, sideAt);
    if (d < distance * 0.98f) {
      distance = d;
      at = sideAt;
      chosen_ = side;
    }
  }
  t.SetPosition(at);
  fitted_ = true;
  return true;
}

uint32_t BoardCameraFit::ShownBar() const {
  uint32_t bits = 0;
  if (!TopBar.isAlive()) return bits;
  for (int i = 0; i < TopBar->childCount() && i < 32; ++i)
    if (TopBar->GetChild(i).gameObject().activeInHierarchy()) bits |= 1u << i;
  return bits;
}

void BoardCameraFit::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  const uint32_t v = Screen::changeCount();
  if (ev.stageShown) stroked_ = false;
  if (ev.strokeStarted) stroked_ = true;
  // The top bar's elements appear in the late step of the stage's first frames, in no set order
  // with this one: follow them until the stroke starts (the board never moves under a stroke).
  const uint32_t bar = ShownBar();
  if (bar != barShown_ && !stroked_ && ev.state == GameManager::State::Init) refits_ = std::max(refits_, 1);
  barShown_ = bar;
  if (ev.stageShown || v != screenVersion_) refits_ = 2;
  screenVersion_ = v;
  if (refits_ > 0 || !fitted_) {
    if (refits_ > 0) --refits_;
    if (!Fit()) fitted_ = false;
  }
}
