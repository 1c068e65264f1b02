/*
 * Checks the spline code from the single curve up to the component: sampling and arc length, node
 * editing, loading from scene data, the mesh transforms, and the lifetime of event subscriptions.
 * The spline tests share a fixture that makes a fresh Spline and counts its CurveChanged calls, so
 * a test can check both the new shape and how often listeners heard of it. That counter also picks
 * up what SetNodes raises, which is why tests zero it between building the nodes and the edit
 * under test. The last test uses no fixture and drives ChangeEvent directly.
 */
#include "engine/spline/Spline.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/spline/SourceMesh.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// The second argument of SplineNode is a point, not an offset, so the handle is added to p here.
// The default handle of 0.001 is so short that a curve between two such nodes is almost its
// straight chord, which lets the tests predict lengths by hand.
SplineNodePtr Node(Vector3 p, Vector3 handle = Vector3(0.001f, 0, 0)) {
  return std::make_shared<SplineNode>(p, p + handle);
}

class SplineTest : public testing_support::EngineFixture {
protected:
  // The base fixture comes first, and the spline types are registered before a Spline is made. The
  // listener captures this, so the counter it changes lives in the fixture.
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterSplineTypes();
    spline = GameObject::Create("Spline")->AddComponent<Spline>();
    changes = 0;
    spline->CurveChanged.Add([this] { ++changes; });
  }
  Ref<Spline> spline;
  int changes = 0;
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST_F(SplineTest, CurveIsSampledAt31PointsAndMeasuredBySampleDistances) {
  // Mirroring the second direction gives 2 * (10, 0, 0) - (10, 0, -5) = (10, 0, 5). With the
  // weights 1/8, 3/8, 3/8, 1/8 the midpoint checked below is (5, 0, 3.75).
  CubicBezierCurve c(std::make_shared<SplineNode>(Vector3(0, 0, 0), Vector3(0, 0, 5)),
                     std::make_shared<SplineNode>(Vector3(10, 0, 0), Vector3(10, 0, -5)));
  // 31 samples bound 30 segments. ASSERT stops the test here on a mismatch, before samples 7 and 8
  // are indexed.
  ASSERT_EQ(c.samples().size(), 31u);
  float sum = 0;
  for (size_t i = 1; i < c.samples().size(); ++i)
    sum += glm::distance(c.samples()[i - 1].location, c.samples()[i].location);
  EXPECT_FLOAT_EQ(c.length(), sum);
  // The inner control points: the first node's direction and the second's mirrored through it.
  EXPECT_EQ(c.GetLocation(0.5f),
            0.125f * Vector3(0) + 0.375f * Vector3(0, 0, 5) + 0.375f * Vector3(10, 0, 5) + 0.125f * Vector3(10, 0, 0));
  // Between two samples the location is interpolated linearly, the tangent renormalised.
  const CurveSample& a = c.samples()[7];
  const CurveSample& b = c.samples()[8];
  // Halfway in distance between the two samples makes the blend factor one half, so the expected
  // location is their plain average.
  const float mid = (a.distanceInCurve + b.distanceInCurve) / 2;
  CurveSample s = c.GetSampleAtDistance(mid);
  ExpectNear(s.location, (a.location + b.location) / 2.0f, 1e-5f);
  EXPECT_NEAR(glm::length(s.tangent), 1.0f, 1e-6f);
  // At the start the tangent follows the first node's handle, (0, 0, 5) normalised.
  ExpectNear(c.GetSampleAtDistance(0).tangent, Vector3(0, 0, 1));
}

TEST_F(SplineTest, HandlesAlongXMakeAPolylineThatFacesXAtItsNodes) {
  spline->SetNodes({Node({0, 0, 0}), Node({0, 0, 10}), Node({10, 0, 10})});
  // Two legs of 10 each. The tolerance covers the small detour the 0.001 handles add.
  EXPECT_NEAR(spline->length(), 20.0f, 2e-3f);
  ExpectNear(spline->GetSampleAtDistance(5).location, {0, 0, 5}, 2e-3f);
  // Distance 15 lies past the first leg's 10, so it falls 5 into the second leg.
  ExpectNear(spline->GetSampleAtDistance(15).location, {5, 0, 10}, 2e-3f);
  ExpectNear(spline->GetSampleAtDistance(5).tangent, {0, 0, 1}, 1e-3f);
  // The first leg runs along z, yet at its very start the tangent is that of the handle, which
  // points along x. At distance 5 the handle no longer matters and the tangent is the leg's own.
  ExpectNear(spline->GetSampleAtDistance(0).tangent, {1, 0, 0}, 1e-4f);
  ExpectNear(spline->GetSampleAtDistance(spline->length()).location, {10, 0, 10});
}

TEST_F(SplineTest, DistanceOutsideTheSplineIsRefusedWithItsMessage) {
  spline->SetNodes({Node({0, 0, 0}, {1, 0, 0}), Node({4, 0, 0}, {1, 0, 0})});
  const float len = spline->length();
  // Caught by hand instead of with EXPECT_THROW because the text is compared too. The expected
  // text goes through the same formatter, so the floats are written alike.
  try {
    spline->GetSampleAtDistance(len + 1);
    FAIL() << "no error";
  } catch (const ArgumentOutOfRangeError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        text::Format("Distance must be between 0 and spline length ({0}). Given distance was {1}.", len, len + 1));
  }
  EXPECT_THROW(spline->GetSampleAtDistance(-0.5f), ArgumentOutOfRangeError);
}

TEST_F(SplineTest, RotationTurnsZOntoTheTangentWithTheRolledUp) {
  CurveSample s;
  s.tangent = Vector3(1, 0, 0);
  s.up = Vector3(0, 1, 0);
  ExpectNear(s.Rotation() * Vector3(0, 0, 1), {1, 0, 0});
  ExpectNear(s.Rotation() * Vector3(0, 1, 0), {0, 1, 0});
  // The tangent is moved back to z so that the roll turns about the z axis; up is still +y from
  // above.
  s.tangent = Vector3(0, 0, 1);
  s.roll = 90; // up rolled about +z: +y turns to -x
  ExpectNear(s.Rotation() * Vector3(0, 1, 0), {-1, 0, 0});
}

TEST_F(SplineTest, AppendAddsOneCurveAndNotifiesOnce) {
  auto a = Node({0, 0, 0}), b = Node({1, 0, 0});
  spline->SetNodes({a, b});
  // Drops whatever SetNodes raised, so the count below belongs to AddNode alone.
  changes = 0;
  auto c = Node({1, 0, 3});
  spline->AddNode(c);
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(spline->curves().size(), 2u);
  // The new curve shares the node objects: its start is the very pointer that ended the first
  // curve, which is what keeps the two joined when that node moves.
  EXPECT_EQ(spline->curves()[1]->n1(), b);
  EXPECT_EQ(spline->curves()[1]->n2(), c);
  // 1 along x plus 3 along z.
  EXPECT_NEAR(spline->length(), 4.0f, 1e-3f);
}

TEST_F(SplineTest, RemovalTakesTheRightCurve) {
  struct Case {
    const char* name;
    size_t removed;                 // index of the node removed from four
    // Flattened two by two: curve i runs from entry 2i to entry 2i + 1. For "inner", {0, 2, 2, 3}
    // means one curve from node 0 to 2 and one from 2 to 3.
    std::vector<int> expectedPairs; // node numbers (of the original four) of each remaining curve
  };
  const Case cases[] = {
      {"first", 0, {1, 2, 2, 3}},
      {"inner", 1, {0, 2, 2, 3}}, // the curve that ended at it now ends at the next node
      {"last", 3, {0, 1, 1, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<SplineNodePtr> n = {Node({0, 0, 0}), Node({2, 0, 0}), Node({4, 0, 0}), Node({6, 0, 0})};
    spline->SetNodes(n);
    changes = 0;
    spline->RemoveNode(n[k.removed]);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(spline->curves().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(spline->curves()[i]->n1(), n[static_cast<size_t>(k.expectedPairs[2 * i])]);
      EXPECT_EQ(spline->curves()[i]->n2(), n[static_cast<size_t>(k.expectedPairs[2 * i + 1])]);
    }
    // Nodes stand 2 apart from x = 0 to 6. Without an end node the span is 4 (2 to 6, or 0 to 4);
    // without node 1 the ends stay and the span is still 6.
    EXPECT_NEAR(spline->length(), k.removed == 1 ? 6.0f : 4.0f, 1e-3f);
  }
}

TEST_F(SplineTest, RemovalIsRefusedAtTwoNodes) {
  auto a = Node({0, 0, 0}), b = Node({1, 0, 0});
  spline->SetNodes({a, b});
  // A spline keeps at least two nodes, and the refused call must leave the list as it was.
  EXPECT_THROW(spline->RemoveNode(a), InvalidOperationError);
  EXPECT_EQ(spline->nodes().size(), 2u);
  // The third node lifts the count above the minimum, so the next removal fails for its own
  // reason: the node passed in is a new object that was never in the spline.
  spline->AddNode(Node({2, 0, 0}));
  EXPECT_THROW(spline->RemoveNode(Node({9, 0, 0})), ArgumentError);
}

TEST_F(SplineTest, MovingANodeReshapesItsCurvesAndNotifies) {
  auto a = Node({0, 0, 0}), b = Node({1, 0, 0}), c = Node({2, 0, 0});
  spline->SetNodes({a, b, c});
  changes = 0;
  b->SetPosition({1, 0, 5});
  EXPECT_EQ(changes, 2); // both curves through it
  // The straight distances alone come to 2 * sqrt(1 + 25), about 10.2, and a path through the
  // nodes cannot be shorter.
  EXPECT_GT(spline->length(), 9.0f);
  ExpectNear(spline->curves()[0]->samples().back().location, {1, 0, 5});
}

TEST_F(SplineTest, NodesComeFromSceneFiles) {
  // As in Node above, direction is an absolute point: [4, 0, 0] for a node at [3, 0, 0] is a
  // handle of length 1 along x. Both handles lie on the line between the nodes, so the length is
  // exactly the gap of 3.
  LoadScene("s", R"({"objects": [{"name": "Path", "components": [{"type": "Spline", "Nodes": [
      {"position": [0, 0, 0], "direction": [1, 0, 0]}, {"position": [3, 0, 0], "direction": [4, 0, 0], "roll": 10}]}]}]})");
  auto s = FindGameObject("Path")->GetComponent<Spline>();
  ASSERT_EQ(s->nodes().size(), 2u);
  EXPECT_FLOAT_EQ(s->nodes()[1]->roll(), 10);
  EXPECT_NEAR(s->length(), 3.0f, 1e-4f);
  // A one-node list has to fail while loading, and the error must name the field, "Nodes", so that
  // the data can be corrected.
  AddScene(
      "bad",
      R"({"objects": [{"name": "Path", "components": [{"type": "Spline", "Nodes": [{"position": [0, 0, 0]}]}]}]})");
  try {
    eng::SceneManager::LoadScene("bad");
    FAIL() << "loaded a spline of one node";
  } catch (const EngineError& e) {
    EXPECT_NE(std::string(e.what()).find("Nodes"), std::string::npos) << e.what();
  }
}

TEST_F(SplineTest, SourceMeshRotatesThenScalesThenTranslates) {
  auto mesh = Assets::Create<Mesh>("tile");
  std::vector<Vector3> v = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
  mesh->SetVertices(v);
  std::vector<Vector3> n = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  mesh->SetNormals(n);
  std::vector<int> t = {0, 1, 2};
  mesh->SetTriangles(t);
  SourceMesh plain = SourceMesh::Build(mesh);
  EXPECT_EQ(plain.vertices()[2].position, Vector3(0, 2, 0));
  // minX and length describe the extent along x: the vertices span x from 0 to 1.
  EXPECT_FLOAT_EQ(plain.minX(), 0);
  EXPECT_FLOAT_EQ(plain.length(), 1);

  // The transforms return a new SourceMesh and leave plain as it was, which the comparisons
  // further down rely on.
  SourceMesh moved = plain.Rotate(math::AngleAxis(90, {0, 0, 1})).Scale({2, 1, 1}).Translate({5, 0, 0});
  // (0, 2, 0) rotated 90 degrees about z is (-2, 0, 0), scaled (-4, 0, 0), translated (1, 0, 0).
  ExpectNear(moved.vertices()[2].position, {1, 0, 0});
  ExpectNear(moved.vertices()[0].normal, {0, 0, 1});
  EXPECT_EQ(moved.triangles(), t);
  // The three vertices end at x = 5, 5 and 1, so the extent starts at 1 and is 4 long.
  EXPECT_NEAR(moved.minX(), 1, 1e-5f);
  EXPECT_NEAR(moved.length(), 4, 1e-5f);

  // An odd number of mirrored axes flips the winding; an even number does not.
  EXPECT_EQ(plain.Scale({-1, 1, 1}).triangles(), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(plain.Scale({-1, -1, 1}).triangles(), t);

  // Equality goes by the resulting geometry: a scale of one changes nothing and compares equal,
  // while a shift or another mesh does not.
  EXPECT_TRUE(plain == SourceMesh::Build(mesh).Scale({1, 1, 1}));
  EXPECT_FALSE(plain == plain.Translate({0, 0, 1}));
  EXPECT_FALSE(plain == SourceMesh::Build(Assets::Create<Mesh>("other")));
}

namespace {

// A subscription ends with its disposable, and ending it is safe once the event is gone.
TEST(ChangeEventSubscriptions, EndWithTheirDisposableEvenAfterTheEvent) {
  // One listener adds 1 and the other 10, so the total tells who was called: 11 after both, then
  // 21 once the first has ended.
  int calls = 0;
  // Declared outside the block so that it outlives the event.
  DisposablePtr late;
  {
    ChangeEvent e;
    CompositeDisposable group;
    group.Add(e.Subscribe([&] { ++calls; }));
    late = e.Subscribe([&] { calls += 10; });
    ChangeEvent copy = e; // a copy has the listeners; the subscriptions stay with the original
    e.Raise();
    EXPECT_EQ(calls, 11);
    group.Dispose();
    e.Raise();
    EXPECT_EQ(calls, 21);
    EXPECT_EQ(e.count(), 1u);
    EXPECT_EQ(copy.count(), 2u);
    late->Dispose();
    EXPECT_EQ(e.count(), 0u);
    // A fresh subscription, still active when the block ends and e is destroyed. It is never
    // raised, so the total stays at 21.
    late = e.Subscribe([&] { ++calls; });
  }
  late->Dispose(); // the event is gone: nothing to do, nothing touched
  late->Dispose();
  EXPECT_EQ(calls, 21);
}

} // namespace
