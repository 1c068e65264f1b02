/*
 * Exercises WallMesh on its own, with hand-made splines in place of a drawn stroke. The fixture
 * builds the wall object piece by piece, and each test passes a straight spline to UpdateSpline,
 * which lays capsule colliders along it as it grows. Stepping a frame then runs the wall's start
 * and the bending of its tile mesh. Because the splines run along +x from 0, a collider's local x
 * is also its distance along the wall, which the spacing checks rely on.
 */
#include "game/wall/WallMesh.hpp"

#include <gtest/gtest.h>

#include "engine/mesh/MeshComponents.hpp"
#include "engine/physics/Physics.hpp"
#include "tests/game/wall/WallTestSupport.hpp"

using namespace eng;
using wall_test::ExpectNear;

namespace {

class WallMeshTest : public wall_test::WallFixture {
protected:
  void SetUp() override {
    WallFixture::SetUp();
    EmptyScene();
    auto obj = GameObject::Create("Wall");
    obj->AddComponent<MeshFilter>();
    obj->AddComponent<MeshRenderer>();
    wall = obj->AddComponent<WallMesh>();
    wall->MeshBender = obj->AddComponent<MeshBenderCustom>();
    // One tile, 1 unit long with four vertices; the vertex count in the last test follows from it.
    wall->SourceMesh = wall_test::TileMesh({0, 1});
    wall->Material = Assets::Create<Material>("WallMaterial");
    wall->ColliderSize = Vector3(100, 100, 100); // read by nothing
  }
  std::vector<float> ColliderDistances() const {
    std::vector<float> out;
    for (auto& c : wall->Colliders) out.push_back(c->transform().localPosition().x);
    return out;
  }
  Ref<WallMesh> wall;
};

} // namespace

TEST_F(WallMeshTest, CollidersEveryRadiusAlongTheNewStretchOnly) {
  auto spline = wall_test::StraightSpline(1.5f); // shorter than the radius 2
  wall->UpdateSpline(spline);
  EXPECT_EQ(ColliderDistances(), std::vector<float>{0});

  // Capsules stand at multiples of the radius, continuing from the last one and not from the old
  // end: 4.5 units carry 0, 2 and 4, and growing to 9 adds 6 and 8.
  spline->AddNode(wall_test::StraightNode({4.5f, 0, 0}, 1));
  wall->UpdateSpline(spline);
  wall->UpdateSpline(spline); // unchanged: nothing new
  ASSERT_EQ(wall->Colliders.size(), 3u);
  spline->AddNode(wall_test::StraightNode({9.0f, 0, 0}, 1));
  wall->UpdateSpline(spline);
  const auto d = ColliderDistances();
  ASSERT_EQ(d.size(), 5u);
  for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], 2.0f * static_cast<float>(i), 1e-3f);

  // The centre is at half the height of 10, so each capsule's foot is at y 0 and it stands upright
  // on the wall's base line.
  for (auto& c : wall->Colliders) {
    auto capsule = c.As<CapsuleCollider>();
    ASSERT_TRUE(capsule.isAlive());
    EXPECT_EQ(c->gameObject().tag(), "Wall");
    EXPECT_EQ(c->transform().parent(), &wall->transform());
    EXPECT_FLOAT_EQ(capsule->radius, 2);
    EXPECT_FLOAT_EQ(capsule->height, 10);
    EXPECT_EQ(capsule->center, Vector3(0, 5, 0));
    EXPECT_EQ(capsule->direction, 1);
    EXPECT_FALSE(capsule->isTrigger);
  }
}

TEST_F(WallMeshTest, ASplineOfTwoRadiiCarriesThreeColliders) {
  auto spline = wall_test::StraightSpline(4);
  // Halving a float is exact, so the length divided by the radius is exactly 2 and a capsule is
  // due right at the end. With a fixed radius of 2, a length measured slightly under 4 would lose
  // that third one.
  wall->ColliderRadius = spline->length() / 2; // exactly two radii, whatever the measured length
  wall->UpdateSpline(spline);
  EXPECT_EQ(wall->Colliders.size(), 3u);
  EXPECT_FLOAT_EQ(wall->LastLength(), spline->length());
}

TEST_F(WallMeshTest, StartGivesTheRendererItsOwnMaterialAndTheBenderRepeat) {
  auto spline = wall_test::StraightSpline(3.5f);
  wall->UpdateSpline(spline); // before the start step, as the wall manager does
  Step();
  auto renderer = wall->GetComponent<MeshRenderer>();
  // The wall must hold a separate material object that keeps the name, so changing it leaves the
  // shared WallMaterial alone.
  EXPECT_TRUE(renderer->hasOwnMaterial());
  EXPECT_FALSE(renderer->sharedMaterial() == wall->Material);
  EXPECT_EQ(renderer->sharedMaterial()->name(), "WallMaterial");
  EXPECT_EQ(wall->MeshBender->Mode(), MeshBenderCustom::FillingMode::Repeat);
  // 3.5 / 1: three whole tiles and a squeezed one, four vertices each.
  EXPECT_EQ(wall->MeshBender->Result()->vertexCount(), 16);
  EXPECT_TRUE(wall->GetComponent<MeshFilter>()->sharedMesh() == wall->MeshBender->Result());
}
