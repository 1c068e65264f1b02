// The rounded-rectangle graphic.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/Texture2D.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "tests/toolkit/ToolkitUiFixture.hpp"
#include "toolkit/RoundRect.hpp"

using namespace eng;
using namespace Quorvel;
using toolkit_tests::ToolkitUiTest;

namespace {

TEST_F(ToolkitUiTest, RoundRectMeshCounts) {
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "Panel");
  RT(*go).SetSizeDelta({100, 40});
  auto rr = go->AddComponent<RoundRect>();
  rr->Round = 10;
  for (int split : {1, 2, 10}) {
    SCOPED_TRACE(split);
    rr->SplitCount = split;
    // Round and SplitCount are assigned as fields, so the mesh is marked stale by hand before it
    // is read again.
    rr->SetVerticesDirty();
    const UIMesh& m = rr->mesh();
    // Five quads give 20 vertices and 30 indices. Each corner fan adds its centre and split + 1
    // rim points, and split triangles. With a split of 2 that is 20 + 4 * 4 = 36 vertices and 30 +
    // 24 = 54 indices.
    EXPECT_EQ(m.vertices.size(), static_cast<size_t>(20 + 4 * (split + 2)));
    EXPECT_EQ(m.indices.size(), static_cast<size_t>(30 + 12 * split));
  }
  EXPECT_EQ(rr->mesh().vertices.size(), 68u);
  EXPECT_EQ(rr->mesh().indices.size(), 150u);
}

TEST_F(ToolkitUiTest, RoundRectUpperRightFanAndTextureCoordinates) {
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "Panel");
  RT(*go).SetSizeDelta({100, 40}); // (-50, -20) to (50, 20)
  auto rr = go->AddComponent<RoundRect>();
  rr->Round = 10;
  rr->SplitCount = 2;
  rr->SetColor({1, 0.5f, 0.25f, 1});
  const UIMesh& m = rr->mesh();
  // Five quads (20 vertices) come first; the upper-right fan follows.
  const float c45 = std::cos(45 * 0.0174532924f), s45 = std::sin(45 * 0.0174532924f);
  struct V {
    float x, y, u, v;
  };
  // The fan centre is one radius in from the corner: (50 - 10, 20 - 10) = (40, 10). Its u is (40 +
  // 50) / 100 = 0.9 and its v is (10 + 20) / 40 = 0.75. The same radius covers 0.1 in u but 0.25
  // in v, because the rectangle is wider than it is high.
  const V want[] = {{40, 10, 0.9f, 0.75f},
                    {50, 10, 1, 0.75f},
                    {40 + 10 * c45, 10 + 10 * s45, 0.9f + 0.1f * c45, 0.75f + 0.25f * s45},
                    {40, 20, 0.9f, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Vertex 20 is the centre, and 21 to 23 are the rim points counter-clockwise from the right
    // edge to the top.
    const UIVertex& v = m.vertices[20 + i];
    EXPECT_NEAR(v.position.x, want[i].x, 1e-4);
    EXPECT_NEAR(v.position.y, want[i].y, 1e-4);
    EXPECT_NEAR(v.uv0.x, want[i].u, 1e-5);
    EXPECT_NEAR(v.uv0.y, want[i].v, 1e-5);
  }
  // The fan's triangles go round its centre.
  EXPECT_EQ(std::vector<int>(m.indices.begin() + 30, m.indices.begin() + 36),
            (std::vector<int>{20, 21, 22, 20, 22, 23}));
  // Every vertex: the base vertex, the graphic's colour, uv0 spanning the whole rectangle.
  for (const UIVertex& v : m.vertices) {
    EXPECT_EQ(v.normal, Vector3(0, 0, 1));
    EXPECT_EQ(v.tangent, Vector4(1, 0, 0, -1));
    // Channels round to the nearest byte: 0.5 * 255 = 127.5 becomes 128, and 0.25 * 255 = 63.75
    // becomes 64.
    EXPECT_EQ(v.color, (Color32{255, 128, 64, 255}));
    EXPECT_NEAR(v.uv0.x, (v.position.x + 50) / 100, 1e-5);
    EXPECT_NEAR(v.uv0.y, (v.position.y + 20) / 40, 1e-5);
    EXPECT_EQ(v.uv1, Vector4(0));
  }
}

TEST_F(ToolkitUiTest, RoundRectClampsTheRadiusAndDegenerates) {
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "Panel");
  RT(*go).SetSizeDelta({100, 40});
  auto rr = go->AddComponent<RoundRect>();
  rr->Round = 50; // clamped to 20: half circles at the ends
  rr->SetVerticesDirty();
  const UIMesh& m = rr->mesh();
  // The limit is half the shorter side, 40 / 2 = 20, so the upper and lower corners meet at mid
  // height and nothing is left between them.
  EXPECT_EQ(m.vertices[4].position.y, m.vertices[6].position.y); // left strip: zero height
  EXPECT_FLOAT_EQ(m.vertices[20 + 1].position.x, 50);            // upper-right rim starts at the edge
  // The fan centre is the clamped radius in from the edge, 50 - 20 = 30; with the requested 50 it
  // would be at 0.
  EXPECT_FLOAT_EQ(m.vertices[20].position.x, 30);

  rr->Round = 0; // the centre quad covers everything
  rr->SetVerticesDirty();
  const UIMesh& z = rr->mesh();
  // Vertices 8 to 11 are the third quad, the centre one; with no radius its corners are those of
  // the rectangle.
  EXPECT_EQ(z.vertices[8].position, Vector3(-50, -20, 0));
  EXPECT_EQ(z.vertices[11].position, Vector3(50, 20, 0));
  EXPECT_EQ(z.vertices[8].uv0, Vector4(0, 0, 0, 0));
  EXPECT_EQ(z.vertices[11].uv0, Vector4(1, 1, 0, 0));

  rr->Round = -5;     // no negative radius
  rr->SplitCount = 0; // drawn as one triangle per corner
  rr->SetVerticesDirty();
  // A split of 0 counts as 1: 20 + 4 * (1 + 2) = 32. The corner fans are still written although
  // they have no area.
  EXPECT_EQ(rr->mesh().vertices.size(), 32u);
  RT(*go).SetSizeDelta({0, 40}); // nothing to draw
  // The mesh was not marked stale by hand this time, so the size change alone must have caused the
  // rebuild.
  EXPECT_EQ(rr->mesh().vertices.size(), 0u);

  // Texture: the plain white one until one is set.
  EXPECT_EQ(rr->mainTexture()->GetPixel32(0, 0), (Color32{255, 255, 255, 255}));
  auto tex = Texture2D::CreateSolid(4, 4, Color32{9, 9, 9, 255});
  // The flag is lowered first, so that finding it raised below can be put down to SetMainTexture.
  rr->ClearMaterialDirty();
  rr->SetMainTexture(tex);
  EXPECT_TRUE(rr->materialDirty());
  EXPECT_TRUE(rr->mainTexture().Is(tex.Get()));

  auto nd = AddElement(canvas->gameObject(), "Hit")->AddComponent<NoDrawCanvasRenderer>();
  // An opaque colour is set to show that the mesh stays empty even when there is something visible
  // to draw with.
  nd->SetColor({1, 0, 0, 1});
  EXPECT_TRUE(nd->mesh().vertices.empty());
  EXPECT_TRUE(nd->mesh().indices.empty());
}

} // namespace
