/*
 * Checks that the spline and curve cursors return exactly the samples that the spline and the
 * curve compute themselves. Distances are gathered where a cursor is most likely to slip, at curve
 * joins and segment boundaries, and fed to a cursor that keeps its position between calls, while
 * the direct lookup serves as the reference. Further tests change the spline under a live cursor
 * and compare the errors for distances out of range.
 */
#include "engine/spline/SplineCursor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Errors.hpp"
#include "engine/core/GameObject.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// Every field, bit for bit (the cursor is a faster path to the very same sample).
testing::AssertionResult Same(const CurveSample& a, const CurveSample& b) {
  // Comparing bytes is stricter than ==: 0.0f and -0.0f count as different, while NaNs with the
  // same bits count as equal.
  auto eq = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  if (eq(a.location, b.location) && eq(a.tangent, b.tangent) && eq(a.up, b.up) && eq(a.scale, b.scale) &&
      eq(a.roll, b.roll) && eq(a.distanceInCurve, b.distanceInCurve) && eq(a.timeInCurve, b.timeInCurve) &&
      a.curve == b.curve && eq(a.Rotation(), b.Rotation()))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "location (" << a.location.x << ", " << a.location.y << ", " << a.location.z
                                     << ") vs (" << b.location.x << ", " << b.location.y << ", " << b.location.z
                                     << "), distanceInCurve " << a.distanceInCurve << " vs " << b.distanceInCurve;
}

SplineNodePtr Node(Vector3 p, Vector3 handle, Vector3 up = {0, 1, 0}, Vector2 scale = {1, 1}, float roll = 0) {
  // The handle is an offset from the position: p (10, 0, 0) with handle (0, 0, 4) passes (10, 0,
  // 4) as the second point.
  auto n = std::make_shared<SplineNode>(p, p + handle);
  n->SetUp(up);
  n->SetScale(scale);
  n->SetRoll(roll);
  return n;
}

// The distances worth checking on a spline: an even spread, every curve's start and end, every
// sample of every curve (where the walk changes segment), just either side of those, the end.
std::vector<float> Distances(const Spline& s) {
  std::vector<float> d;
  // Rounding could push the last products just past the length, which the samplers refuse, so min
  // holds them at the end.
  for (int i = 0; i <= 500; ++i) d.push_back(std::min(s.length() * static_cast<float>(i) / 500, s.length()));
  for (size_t c = 0; c < s.curves().size(); ++c)
    for (const CurveSample& k : s.curves()[c]->samples()) {
      // Samples store their distance within their own curve; adding the curve's start gives the
      // distance along the spline.
      const float at = s.CurveStart(c) + k.distanceInCurve;
      // nextafter gives the adjacent float on each side, the closest a distance can come to a
      // boundary without being on it. The filter drops neighbours that fall past the end of the
      // spline.
      for (float v : {at, std::nextafter(at, 0.0f), std::nextafter(at, 1e9f)})
        if (v >= 0 && v <= s.length()) d.push_back(v);
    }
  d.push_back(s.length());
  std::sort(d.begin(), d.end());
  return d;
}

class SplineCursorTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    spline = GameObject::Create("Spline")->AddComponent<Spline>();
  }
  // In increasing order, then decreasing, then shuffled, one cursor throughout.
  void ExpectSameAsSpline(const char* name) {
    SCOPED_TRACE(name);
    std::vector<float> d = Distances(*spline);
    // The spline must have its nodes by now. Keeping one cursor for the three passes makes it walk
    // forwards, then backwards, then jump, each pass starting from wherever the last one left it.
    SplineCursor cursor(*spline);
    auto check = [&] {
      // d is captured by reference, so each call sees the new order. A failed ASSERT leaves only
      // this lambda, and the remaining passes still run.
      for (float v : d) ASSERT_TRUE(Same(cursor.At(v), spline->GetSampleAtDistance(v))) << "at " << v;
    };
    check();
    std::reverse(d.begin(), d.end());
    check();
    // The fixed seed repeats the same order on each run with the same library, so a failure can be
    // reproduced.
    std::shuffle(d.begin(), d.end(), std::mt19937(7));
    check();
  }
  Ref<Spline> spline;
};

} // namespace

TEST_F(SplineCursorTest, GivesTheSplinesOwnSampleEverywhereInAnyOrder) {
  struct Case {
    const char* name;
    std::vector<SplineNodePtr> nodes;
    bool loop;
  };
  const Case cases[] = {
      {"single curve", {Node({0, 0, 0}, {0, 0, 4}), Node({10, 0, 0}, {0, 0, 4})}, false},
      {"straight nodes, distances land exactly on them",
       {Node({0, 0, 0}, {1, 0, 0}), Node({4, 0, 0}, {1, 0, 0}), Node({8, 0, 0}, {1, 0, 0})},
       false},
      {"curves with up, scale and roll changing",
       {Node({0, 0, 0}, {2, 1, 3}, {0, 1, 0}, {1, 1}, 0), Node({5, 2, 1}, {1, 0, -2}, {0, 0, 1}, {2, 0.5f}, 45),
        Node({9, -1, 4}, {0, 3, 0}, {1, 1, 0}, {0.5f, 3}, -120), Node({3, 3, 8}, {-2, 0, 0}, {0, 1, 0}, {1, 1}, 10)},
       false},
      {"loop", {Node({0, 0, 0}, {3, 0, 0}), Node({10, 0, 0}, {0, 0, 3}), Node({5, 0, 8}, {-3, 0, 0})}, true},
      // Coinciding nodes: a curve of length zero between two, whose start equals the next one's.
      {"zero-length curve",
       {Node({0, 0, 0}, {1, 0, 0}), Node({4, 0, 0}, {0, 0, 0}), Node({4, 0, 0}, {0, 0, 0}), Node({8, 0, 2}, {1, 0, 0})},
       false},
  };
  for (const Case& c : cases) {
    // The spline is reused from case to case, so looping is switched off before the nodes are
    // replaced and set only once the new ones are in place.
    spline->SetLoop(false);
    spline->SetNodes(c.nodes);
    spline->SetLoop(c.loop);
    // An open spline has one curve fewer than nodes, and a loop adds the closing one: 3 nodes give
    // 2 curves open and 3 looped. The four nodes of the last case must still give 3, so the
    // zero-length curve is kept.
    ASSERT_EQ(spline->curves().size(), c.nodes.size() - (c.loop ? 0 : 1));
    ExpectSameAsSpline(c.name);
  }
}

TEST_F(SplineCursorTest, FollowsTheSplineAsItChanges) {
  auto a = Node({0, 0, 0}, {2, 0, 0}), b = Node({6, 0, 0}, {0, 0, 2}), c = Node({6, 0, 6}, {0, 0, 2});
  spline->SetNodes({a, b, c});
  SplineCursor cursor(*spline);
  const float late = spline->length() * 0.9f; // leaves the cursor on the last curve
  EXPECT_TRUE(Same(cursor.At(late), spline->GetSampleAtDistance(late)));
  // The node is moved directly, not through the spline, and the cursor is not told; it must still
  // match the changed shape.
  b->SetPosition({3, 1, 0});
  spline->RemoveNode(c); // one curve fewer than the cursor last stood on
  // The distances are gathered again because the edits changed the length and the curve
  // boundaries.
  for (float d : Distances(*spline)) ASSERT_TRUE(Same(cursor.At(d), spline->GetSampleAtDistance(d))) << "at " << d;
  spline->AddNode(Node({-4, 0, 0}, {0, 0, -1}));
  for (float d : Distances(*spline)) ASSERT_TRUE(Same(cursor.At(d), spline->GetSampleAtDistance(d))) << "at " << d;
}

TEST_F(SplineCursorTest, RefusesWhatTheSamplersRefuseWithTheirMessages) {
  spline->SetNodes({Node({0, 0, 0}, {1, 0, 0}), Node({4, 0, 0}, {1, 0, 0})});
  // Two nodes make a single curve, so spline and curve have the same length and the distances
  // below are out of range for both.
  const CubicBezierCurve& curve = *spline->curves()[0];
  SplineCursor onSpline(*spline);
  CurveCursor onCurve(curve);
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const ArgumentOutOfRangeError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  // NaN is listed because it compares false with everything, so a check for d < 0 or d > length
  // alone would let it through.
  for (float d : {-0.5f, spline->length() + 1, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(message([&] { onSpline.At(d); }), message([&] { spline->GetSampleAtDistance(d); }));
    EXPECT_EQ(message([&] { onCurve.At(d); }), message([&] { curve.GetSampleAtDistance(d); }));
    // Equal messages could also mean that neither call threw; this rules that out for the curve.
    EXPECT_NE(message([&] { onCurve.At(d); }), "no error");
  }
  // Still in step after a refusal.
  EXPECT_TRUE(Same(onSpline.At(1), spline->GetSampleAtDistance(1)));
}

TEST_F(SplineCursorTest, CurveCursorGivesTheCurvesOwnSample) {
  spline->SetNodes({Node({0, 0, 0}, {2, 1, 3}, {0, 1, 0}, {1, 1}, 0),
                    Node({5, 2, 1}, {1, 0, -2}, {0, 0, 1}, {2, 3}, 60), Node({0, 0, 9}, {0, 1, 0})});
  for (const CurvePtr& c : spline->curves()) {
    CurveCursor cursor(*c);
    std::vector<float> d;
    // Distances here count from the curve's own start, so no curve offset is added. The extra 0.01
    // lands a little way past each sample, between it and the next where they lie further apart
    // than that.
    for (const CurveSample& k : c->samples())
      for (float v : {k.distanceInCurve, std::nextafter(k.distanceInCurve, 0.0f), k.distanceInCurve + 0.01f})
        if (v >= 0 && v <= c->length()) d.push_back(v);
    for (int i = 0; i <= 200; ++i) d.push_back(std::min(c->length() * static_cast<float>(i) / 200, c->length()));
    d.push_back(c->length());
    std::shuffle(d.begin(), d.end(), std::mt19937(3));
    for (float v : d) ASSERT_TRUE(Same(cursor.At(v), c->GetSampleAtDistance(v))) << "at " << v;
  }
}
