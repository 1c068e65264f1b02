/*
 * Builds the stages, splines and meshes the wall tests run on. The fixtures register the component
 * types first, since scenes and templates name them as text, and OpenStage then loads the wall
 * template, the scene and the manager in that order. The free functions make simple geometry whose
 * lengths and vertex counts can be worked out by hand.
 */
#include "tests/game/wall/WallTestSupport.hpp"

#include "engine/EngineTypes.hpp"
#include "engine/input/Camera.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/physics/Physics.hpp"
#include "game/wall/WallTypes.hpp"

using namespace eng;

namespace wall_test {

void WallFixture::SetUp() {
  EngineFixture::SetUp();
  RegisterEngineTypes();
  RegisterWallTypes();
}

const char* const kWallTemplate = R"({"objects": [{"name": "Wall", "id": "w", "components": [
  {"type": "MeshFilter"}, {"type": "MeshRenderer"}, {"type": "MeshBenderCustom"},
  {"type": "WallMesh", "MeshBender": {"ref": "w"}, "SourceMesh": {"asset": "builtin:cube"}}]}]})";

void WallStageFixture::OpenStage(const std::string& scene) {
  AddTemplate("Wall", kWallTemplate);
  LoadScene("stage", scene);
  Assets::LoadTemplate("Wall")->root().GetComponent<WallMesh>()->Material = Assets::Create<Material>("WallMaterial");
  manager = FindGameObject("WallManager")->GetComponent<WallManager>();
  AddTo(manager->OnEndDrawAsObservable().Subscribe([this](const bool& v) { endDraw.push_back(v); }), *manager);
}

// The node's second argument is a point in space, not an offset, so the handle is added to the
// position.
SplineNodePtr StraightNode(Vector3 p, float handle) {
  return std::make_shared<SplineNode>(p, p + Vector3(handle, 0, 0));
}

// Needs at least one curve, as the length is divided by their number. Handles a third of a step
// long put a cubic's control points at even distances, so x grows evenly with the parameter.
Ref<Spline> StraightSpline(float length, int curves) {
  auto s = GameObject::Create("Spline")->AddComponent<Spline>();
  const float step = length / static_cast<float>(curves);
  std::vector<SplineNodePtr> nodes;
  for (int i = 0; i <= curves; ++i) nodes.push_back(StraightNode({step * static_cast<float>(i), 0, 0}, step / 3));
  s->SetNodes(nodes);
  return s;
}

// The last x must not be zero, as it divides every u. Column i holds vertices 2i (y 0) and 2i + 1
// (y 1), so xs of {0, 1} gives triangles 0, 1, 2 and 2, 1, 3.
Ref<Mesh> TileMesh(const std::vector<float>& xs) {
  auto m = Assets::Create<Mesh>("Tile");
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;
  for (size_t i = 0; i < xs.size(); ++i)
    for (float y : {0.0f, 1.0f}) {
      v.emplace_back(xs[i], y, 0.25f);
      n.emplace_back(0, 0, 1);
      uv.emplace_back(xs[i] / xs.back(), y);
    }
  for (int i = 0; i + 1 < static_cast<int>(xs.size()); ++i) {
    const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    t.insert(t.end(), {a, b, c, c, b, d});
  }
  m->SetVertices(v);
  m->SetNormals(n);
  m->SetUVs(0, uv);
  m->SetTriangles(t);
  return m;
}

void ExpectNear(Vector3 a, Vector3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps) << "x";
  EXPECT_NEAR(a.y, b.y, eps) << "y";
  EXPECT_NEAR(a.z, b.z, eps) << "z";
}

} // namespace wall_test
