#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneQueries.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/ui/UiTypes.hpp"
#include "game/wall/MouseCheck.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/game/wall/WallTestSupport.hpp"

using namespace eng;
using wall_test::ExpectNear;

namespace {

// A camera 30 units above the ground looking straight down (screen up is world +z), the drawing
// surface on the ground, the spline with two nodes of an earlier stroke, and the wall manager.
const char* kStage = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 30, 0], "rotation": [90, 0, 0],
   "components": [{"type": "Camera"}, {"type": "PhysicsRaycaster", "EventMask": 8192}]},
  {"name": "Surface", "layer": "DrawSurface", "components": [{"type": "PlaneCollider", "size": [100, 100]}, {"type": "MouseCheck"}]},
  {"name": "Ground", "layer": "Ground", "components": [{"type": "PlaneCollider", "size": [100, 100]}]},
  {"name": "Sprine", "components": [{"type": "Spline", "Nodes": [
     {"position": [0, 0, 20], "direction": [1, 0, 20]}, {"position": [5, 0, 20], "direction": [6, 0, 20]}]}]},
  {"name": "WallManager", "components": [{"type": "WallManager", "Sprine": {"ref": "Sprine"},
     "WallTemplate": {"template": "Wall"}, "MinInterval": 1}]}
]})";
const char* kWall = R"({"objects": [{"name": "Wall", "id": "w", "components": [
  {"type": "MeshFilter"}, {"type": "MeshRenderer"}, {"type": "MeshBenderCustom"},
  {"type": "WallMesh", "MeshBender": {"ref": "w"}, "SourceMesh": {"asset": "builtin:cube"}}]}]})";

class StrokeTest : public wall_test::WallFixture {
protected:
  void SetUp() override {
    WallFixture::SetUp();
    AddTemplate("Wall", kWall);
    LoadScene("stage", kStage);
    Assets::LoadTemplate("Wall")->root().GetComponent<WallMesh>()->Material = Assets::Create<Material>("WallMaterial");
    manager = FindGameObject("WallManager")->GetComponent<WallManager>();
    spline = manager->Sprine;
    endDraw.clear();
    AddTo(manager->OnEndDrawAsObservable().Subscribe([this](const bool& v) { endDraw.push_back(v); }), *manager);
  }
  int Walls() { return static_cast<int>(FindObjectsOfType<WallMesh>().size()); }
  Ref<WallManager> manager;
  Ref<Spline> spline;
  std::vector<bool> endDraw; // the flag's values as its subscriber heard them
};

} // namespace

TEST_F(StrokeTest, PointsCloserThanMinIntervalAreDropped) {
  manager->AddPath({0, 0, 0});
  manager->AddPath({0.5f, 0, 0});     // too close
  manager->AddPath({0, 0, 1});        // exactly MinInterval: accepted
  manager->AddPath({0.75f, 0, 1.5f}); // 0.8125 by its squares
  manager->AddPath({0.75f, 0, 2});    // 1.5625
  ASSERT_EQ(manager->PointerPathes.size(), 3u);
  EXPECT_EQ(manager->PointerPathes[2]->position(), Vector3(0.75f, 0, 2));
  EXPECT_EQ(manager->PointerPathes[2]->direction(), Vector3(0.75f + 0.001f, 0, 2));
}

TEST_F(StrokeTest, TheSecondPointSwitchesTheSplineAndMakesTheWallOnce) {
  const auto oldNodes = spline->nodes();
  manager->AddPath({0, 0, 0});
  EXPECT_EQ(spline->nodes(), oldNodes); // the first point changes nothing
  EXPECT_FALSE(manager->StartDraw);
  EXPECT_EQ(Walls(), 0);

  size_t most = 0;
  spline->CurveChanged.Add([&] { most = std::max(most, spline->nodes().size()); });
  manager->AddPath({3, 0, 0});
  EXPECT_EQ(most, 4u); // the old two and the new two, then the old ones go
  EXPECT_EQ(spline->nodes(), manager->PointerPathes);
  EXPECT_TRUE(manager->StartDraw);
  ASSERT_TRUE(manager->WallMesh.isAlive());
  EXPECT_EQ(Walls(), 1);
  EXPECT_EQ(manager->WallMesh->Colliders.size(), 2u); // at 0 and 2

  manager->AddPath({6, 0, 0});
  EXPECT_EQ(spline->nodes().size(), 3u);
  EXPECT_EQ(spline->nodes().back(), manager->PointerPathes.back());
  EXPECT_EQ(Walls(), 1);
  EXPECT_EQ(manager->WallMesh->Colliders.size(), 4u); // 0, 2, 4, 6
  Step();
  EXPECT_GT(manager->WallMesh->MeshBender->Result()->vertexCount(), 0);
}

TEST_F(StrokeTest, EndPathNotifiesOnceAndFreezesTheStrokeUntilClearStage) {
  manager->AddPath({0, 0, 0});
  manager->AddPath({2, 0, 0});
  manager->EndPath();
  manager->EndPath();
  EXPECT_EQ(endDraw, (std::vector<bool>{false, true}));
  manager->ResetPath();
  manager->AddPath({4, 0, 0});
  EXPECT_EQ(manager->PointerPathes.size(), 2u);
  EXPECT_EQ(spline->nodes().size(), 2u);

  Ref<GameObject> wall = manager->WallMesh->gameObjectRef();
  manager->ClearStage();
  Step();
  EXPECT_FALSE(wall.isAlive());
  EXPECT_TRUE(manager->WallMesh.isNull());
  EXPECT_TRUE(manager->PointerPathes.empty());
  EXPECT_FALSE(manager->StartDraw);
  EXPECT_EQ(endDraw, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(spline->nodes().size(), 2u); // the old stroke stays until the next one's second point

  manager->ClearStage(); // no wall: only the path and the flag
  EXPECT_EQ(endDraw.size(), 3u);
}

// A stroke forgotten by ResetPath after it made a wall (a far point, then a sharp turn back):
// the next stroke's wall replaces the old one, capsules and all, however often it happens.
TEST_F(StrokeTest, AForgottenStrokesWallIsReplacedByTheNextOne) {
  auto capsules = [] {
    int n = 0;
    for (const Ref<Collider>& c : FindObjectsOfType<Collider>()) n += c->gameObject().CompareTag("Wall");
    return n;
  };
  Ref<GameObject> first;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    manager->ResetPath();
    manager->AddPath({0, 0, 0});
    manager->AddPath({0, 0, 40});
    if (i == 0) first = manager->WallMesh->gameObjectRef();
    Step();
    manager->ResetPath();
    EXPECT_TRUE(manager->WallMesh.isAlive()); // left as it is until the next stroke has a wall
    manager->AddPath({0, 0, 38});
    manager->AddPath({0, 0, 0});
    Step();
    EXPECT_EQ(Walls(), 1);
    EXPECT_EQ(capsules(), static_cast<int>(manager->WallMesh->Colliders.size())); // the current wall's only
    EXPECT_EQ(spline->CurveChanged.count(), 1u); // only the current wall's bender listens
  }
  EXPECT_FALSE(first.isAlive());
  manager->ClearStage();
  Step();
  EXPECT_EQ(Walls(), 0);
  EXPECT_EQ(capsules(), 0);
}

TEST_F(StrokeTest, AStrokeDrawnWithAFingerEndsWithAWallThatStopsAWalker) {
  auto walkerObj = GameObject::Create("Walker");
  walkerObj->SetLayer(9);
  walkerObj->transform().SetPosition({0, 1.1f, -8});
  auto capsule = walkerObj->AddComponent<CapsuleCollider>();
  auto body = walkerObj->AddComponent<Rigidbody>();
  body->SetConstraints(RigidbodyConstraints::FreezeRotation);

  std::vector<Vector3> stroke;
  // 1.5 apart: clear of MinInterval whatever the rounding of the pointer's ray.
  for (int i = 0; i <= 11; ++i) stroke.push_back({-8 + 1.5f * static_cast<float>(i), 0, 0});
  auto& input = ScriptedPointerInput::Get();
  const int lift = input.StrokeWorld(0, stroke);
  // A second finger touching and moving meanwhile changes nothing.
  input.StrokeWorld(1, {{0, 0, 5}, {3, 0, 5}, {6, 0, 5}}, 2);
  Step(lift + 2);

  EXPECT_EQ(endDraw, (std::vector<bool>{false, true}));
  ASSERT_EQ(manager->PointerPathes.size(), stroke.size());
  for (size_t i = 0; i < stroke.size(); ++i) ExpectNear(manager->PointerPathes[i]->position(), stroke[i], 1e-3f);
  ASSERT_TRUE(manager->WallMesh.isAlive());
  EXPECT_EQ(manager->WallMesh->Colliders.size(), 9u); // 0, 2, ... 16 along a wall 16.5 long
  EXPECT_TRUE(FindGameObject("Surface")->GetComponent<MouseCheck>()->PointerIDs.empty());

  // Play: the walker heads for the wall and stays on its side.
  for (int frame = 0; frame < 240; ++frame) {
    body->SetVelocity({0, body->velocity().y, 3});
    Step();
  }
  const float z = walkerObj->transform().position().z;
  EXPECT_GT(z, -4.0f) << "the walker did not walk";
  EXPECT_LT(z, -2.0f) << "the walker went through the wall";
  EXPECT_GT(manager->WallMesh->MeshBender->Result()->vertexCount(), 0);
  EXPECT_TRUE(log->errorLines().empty());
}

TEST_F(StrokeTest, ATapEndsTheDrawingWithoutAWall) {
  auto& input = ScriptedPointerInput::Get();
  Step(input.StrokeWorld(3, {{2, 0, 2}}) + 1);
  EXPECT_EQ(endDraw, (std::vector<bool>{false, true}));
  EXPECT_EQ(manager->PointerPathes.size(), 1u);
  EXPECT_TRUE(manager->WallMesh.isNull());
  EXPECT_EQ(Walls(), 0);
  // Drawing is over: a new finger is recorded and forgotten again, and draws nothing.
  Step(input.StrokeWorld(4, {{0, 0, 0}, {4, 0, 0}}) + 1);
  EXPECT_EQ(manager->PointerPathes.size(), 1u);
  EXPECT_TRUE(FindGameObject("Surface")->GetComponent<MouseCheck>()->PointerIDs.empty());
}

// A button of an overlay canvas over the right edge of the ground (screen x 800 to 1080, y 860
// to 1060 of 1080 x 1920: world x above about 4.7, |z| below about 1.8). The ray of a drag over it
// hits the button, at a position in canvas pixels; only the positions on the surface are drawn.
TEST_F(StrokeTest, ADragAcrossAButtonDrawsOnlyWhereTheRayHitsTheSurface) {
  RegisterUiTypes();
  AddScene("overlay",
           R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "RenderMode": "ScreenSpaceOverlay"}],
    "children": [{"name": "Button", "components": [
      {"type": "RectTransform", "AnchorMin": [1, 0.5], "AnchorMax": [1, 0.5], "Pivot": [1, 0.5], "SizeDelta": [280, 200]},
      {"type": "Image"}]}]}]})");
  SceneManager::LoadScene("overlay", LoadSceneMode::Additive);
  const std::vector<Vector3> onSurface = {{-8, 0, 0}, {-6, 0, 0}, {-4, 0, 0}, {-2, 0, 0},
                                          {0, 0, 0},  {2, 0, 0},  {4, 0, 0}};
  const std::vector<Vector3> onButton = {{5.5f, 0, 0}, {7, 0, 0}, {8.5f, 0, 0}, {8.5f, 0, 1}};
  const std::vector<Vector3> backOnSurface = {{8.5f, 0, 3}, {6.5f, 0, 4}};
  std::vector<Vector3> stroke = onSurface;
  stroke.insert(stroke.end(), onButton.begin(), onButton.end());
  stroke.insert(stroke.end(), backOnSurface.begin(), backOnSurface.end());
  Step(ScriptedPointerInput::Get().StrokeWorld(0, stroke) + 2);

  std::vector<Vector3> expected = onSurface;
  expected.insert(expected.end(), backOnSurface.begin(), backOnSurface.end());
  ASSERT_EQ(manager->PointerPathes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) ExpectNear(manager->PointerPathes[i]->position(), expected[i], 1e-3f);
  EXPECT_EQ(endDraw, (std::vector<bool>{false, true})) << "lifting over the button still ends the stroke";
}

// A stroke drawn a point a frame lays its capsules into the static tree a few at a time, while the
// tree is being tidied by the broadphase: the tree stays within twice a balanced one's depth, for
// a wall of a few hundred capsules (tidied) and for one of thousands (tidying left out).
TEST_F(StrokeTest, ALongDrawnStrokeKeepsTheStaticTreeShallow) {
  Assets::LoadTemplate("Wall")->root().GetComponent<WallMesh>()->ColliderRadius = 0.5f;
  for (int points : {240, 1000}) {
    SCOPED_TRACE(points);
    manager->ClearStage();
    Step();
    const int rebuilds = PhysicsWorld::Get().broadphase().rebuilds();
    for (int i = 0; i < points; ++i) {
      const float x = static_cast<float>(i);
      manager->AddPath({x - 500, 0, 2 * std::sin(x * 0.1f)});
      Step();
    }
    Step(10);
    const BalancedDbvtBroadphase& bp = PhysicsWorld::Get().broadphase();
    const int leaves = bp.leafCount(1);
    ASSERT_GT(leaves, 2 * points - 20);
    const int balanced = static_cast<int>(std::ceil(std::log2(static_cast<double>(leaves)))) + 1;
    EXPECT_LE(bp.depth(1), 2 * balanced) << leaves << " leaves, " << bp.rebuilds() - rebuilds << " rebuilds";
  }
}
