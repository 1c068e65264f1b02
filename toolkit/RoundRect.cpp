/*
 * Builds the mesh of a textured rectangle with rounded corners and registers the component types
 * that go with it. OnPopulateMesh clamps the radius, works out what fraction of the texture it
 * covers along each axis, and has CreateRect and CreateArc append to one shared pair of vertex and
 * index lists, handed to the vertex helper in a single call. Both helpers number their indexes
 * from the length of the vertex list on entry, so pieces can be appended in any order.
 */
#include "toolkit/RoundRect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Quorvel {

using eng::Color;
using eng::UIVertex;
using eng::Vector2;

// Falls back to the white texture when none is set or the set one is gone, so the graphic's colour
// fills the shape evenly.
eng::Ref<eng::Texture2D> RoundRect::mainTexture() const {
  return _mainTexture.isAlive() ? _mainTexture : WhiteTexture();
}

// Only the material is marked dirty: the mesh's texture fractions depend on the rectangle and the
// radius, not on the texture.
void RoundRect::SetMainTexture(const eng::Ref<eng::Texture2D>& texture) {
  _mainTexture = texture;
  SetMaterialDirty();
}

UIVertex RoundRect::DefaultVertex() const {
  UIVertex v = UIVertex::simpleVert();
  v.normal = {0, 0, 1};
  v.tangent = {1, 0, 0, -1};
  v.color = eng::ToColor32(color());
  return v;
}

// Corners go in as lower left, lower right, upper left, upper right. The two triangles share the
// middle pair and both wind counter-clockwise, as the fans do.
void RoundRect::CreateRect(std::vector<UIVertex>& vertexes, std::vector<int>& indexes, Color color, Vector2 leftBottom,
                           Vector2 rightTop, Vector2 leftBottomUV, Vector2 rightTopUV) const {
  int s = static_cast<int>(vertexes.size());
  for (int i : {s, s + 1, s + 2, s + 2, s + 1, s + 3}) indexes.push_back(i);
  UIVertex v = DefaultVertex();
  v.color = eng::ToColor32(color);
  auto put = [&](float x, float y, float u, float w) {
    v.position = {x, y, 0};
    v.uv0 = {u, w, 0, 0};
    vertexes.push_back(v);
  };
  put(leftBottom.x, leftBottom.y, leftBottomUV.x, leftBottomUV.y);
  put(rightTop.x, leftBottom.y, rightTopUV.x, leftBottomUV.y);
  put(leftBottom.x, rightTop.y, leftBottomUV.x, rightTopUV.y);
  put(rightTop.x, rightTop.y, rightTopUV.x, rightTopUV.y);
}

// countSplit must be at least 1, since it divides the sweep. A fan has one centre, countSplit + 1
// rim points and countSplit triangles: 90 degrees in 10 steps gives 9 degrees each, 12 vertices
// and 30 indexes.
void RoundRect::CreateArc(std::vector<UIVertex>& vertexes, std::vector<int>& indexes, Color color, Vector2 center,
                          float radius, float startDegree, float endDegree, int countSplit, Vector2 centerUV,
                          Vector2 radiusUV) const {
  constexpr float kDeg2Rad = 0.0174532924f;
  int s = static_cast<int>(vertexes.size());
  UIVertex v = DefaultVertex();
  v.color = eng::ToColor32(color);
  v.position = {center.x, center.y, 0};
  v.uv0 = {centerUV.x, centerUV.y, 0, 0};
  vertexes.push_back(v);
  float a0 = startDegree * kDeg2Rad;
  float step = (endDegree * kDeg2Rad - a0) / static_cast<float>(countSplit);
  for (int i = 0; i <= countSplit; ++i) {
    float a = a0 + step * static_cast<float>(i);
    float c = std::cos(a), sn = std::sin(a);
    v.position = {center.x + radius * c, center.y + radius * sn, 0};
    v.uv0 = {centerUV.x + radiusUV.x * c, centerUV.y + radiusUV.y * sn, 0, 0};
    vertexes.push_back(v);
  }
  for (int i = 0; i < countSplit; ++i) {
    indexes.push_back(s);
    indexes.push_back(s + i + 1);
    indexes.push_back(s + i + 2);
  }
}

void RoundRect::OnPopulateMesh(eng::VertexHelper& vh) {
  vh.Clear();
  eng::Rect r = rectTransform().rect();
  float xMin = r.xMin(), yMin = r.yMin(), xMax = r.xMax(), yMax = r.yMax(), W = r.width, H = r.height;
  // An empty rectangle draws nothing (its texture fractions would divide by zero).
  if (!(W > 0) || !(H > 0)) return;
  // A 200 by 100 rectangle with Round 80 gets radius 50, so u is 0.25 and v is 0.5, and the left,
  // middle and right quads shrink to zero height. A negative Round becomes 0, which leaves square
  // corners.
  float rad = std::max(0.0f, std::min({Round, W * 0.5f, H * 0.5f}));
  float u = rad / W, v = rad / H;
  int split = std::max(1, SplitCount);

  std::vector<UIVertex> vertexes;
  std::vector<int> indexes;
  Color c = color();
  CreateRect(vertexes, indexes, c, {xMin + rad, yMin}, {xMax - rad, yMin + rad}, {u, 0}, {1 - u, v});
  CreateRect(vertexes, indexes, c, {xMin, yMin + rad}, {xMin + rad, yMax - rad}, {0, v}, {u, 1 - v});
  CreateRect(vertexes, indexes, c, {xMin + rad, yMin + rad}, {xMax - rad, yMax - rad}, {u, v}, {1 - u, 1 - v});
  CreateRect(vertexes, indexes, c, {xMax - rad, yMin + rad}, {xMax, yMax - rad}, {1 - u, v}, {1, 1 - v});
  CreateRect(vertexes, indexes, c, {xMin + rad, yMax - rad}, {xMax - rad, yMax}, {u, 1 - v}, {1 - u, 1});

  CreateArc(vertexes, indexes, c, {xMax - rad, yMax - rad}, rad, 0, 90, split, {1 - u, 1 - v}, {u, v});
  CreateArc(vertexes, indexes, c, {xMin + rad, yMax - rad}, rad, 90, 180, split, {u, 1 - v}, {u, v});
  CreateArc(vertexes, indexes, c, {xMin + rad, yMin + rad}, rad, 180, 270, split, {u, v}, {u, v});
  CreateArc(vertexes, indexes, c, {xMax - rad, yMin + rad}, rad, 270, 360, split, {1 - u, v}, {u, v});

  vh.AddUIVertexStream(vertexes, indexes);
}

void RegisterRoundRectTypes() {
  eng::detail::LeaveOutOfTypeNames("Quorvel::");
  auto& reg = eng::TypeRegistry::Get();
  // _mainTexture is private; the friend declaration in the class lets this function take its
  // address.
  reg.Add<RoundRect>("RoundRect")
      .Inherit("MaskableGraphic")
      .Field("Round", &RoundRect::Round)
      .Field("SplitCount", &RoundRect::SplitCount)
      .Field("_mainTexture", &RoundRect::_mainTexture);
  reg.Add<NoDrawCanvasRenderer>("NoDrawCanvasRenderer").Inherit("Graphic");
}

} // namespace Quorvel
