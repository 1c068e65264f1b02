#pragma once
// What the wall tests share: every type registered, a stage that draws walls, a straight spline
// along +x whose parameter runs evenly, and a flat tile mesh.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/mesh/Mesh.hpp"
#include "engine/spline/Spline.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/EngineFixture.hpp"

namespace wall_test {

class WallFixture : public testing_support::EngineFixture {
protected:
  void SetUp() override;
  // An empty scene to put objects in.
  void EmptyScene() { LoadScene("empty", R"({"objects": []})"); }
};

// The template the wall manager of a drawing stage makes its wall from: a cube bent along the
// stroke.
extern const char* const kWallTemplate;

// A stage that draws walls. OpenStage loads `scene` (JSON text with a "WallManager" object whose
// template is "Wall") beside kWallTemplate, gives the template its material, and keeps the wall
// manager and what its end-of-drawing flag said.
class WallStageFixture : public WallFixture {
protected:
  void OpenStage(const std::string& scene);
  eng::Ref<WallManager> manager;
  std::vector<bool> endDraw; // the flag's values as its subscriber heard them
};

// A node whose handles make the curves through it straight, with the parameter running evenly
// when the nodes are evenly spaced along x.
eng::SplineNodePtr StraightNode(eng::Vector3 p, float handle);
// A spline object along +x from 0 to `length`, in `curves` equal curves.
eng::Ref<eng::Spline> StraightSpline(float length, int curves = 1);
// A tile along x with a vertex column at each of `xs`, two rows (y 0 and 1) at z = 0.25, normals
// +z, texture u = x / last x, v = y.
eng::Ref<eng::Mesh> TileMesh(const std::vector<float>& xs);

void ExpectNear(eng::Vector3 a, eng::Vector3 b, float eps = 1e-3f);

} // namespace wall_test
