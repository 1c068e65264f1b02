// The contact tracker on its own: points fed by hand for colliders that sit apart in the world (no
// bodies, so the world itself reports nothing), then the events it sends as the pairs change.
#include "engine/physics/ContactTracker.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/CoreTypes.hpp"
#include "engine/core/GameObject.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// Writes "self phase other points normal.x" for each side's event.
class RecordingSink : public ContactSink {
public:
  std::vector<std::string> lines;
  void Send(Collider& self, Collider& other, const ContactPoint* points, uint32_t count, bool selfIsA, bool trigger,
            ContactPhase phase) override {
    static const char* kPhase[] = {"begin", "stay", "end"};
    std::string line = self.gameObject().name() + " " + kPhase[static_cast<int>(phase)] + " " +
                       other.gameObject().name() + " " + std::to_string(count);
    if (count > 0) {
      float nx = selfIsA ? points[0].normal.x : -points[0].normal.x;
      line += " " + std::to_string(static_cast<int>(nx));
    }
    if (trigger) line += " trigger";
    lines.push_back(line);
    if (onSend) onSend(self, phase);
  }
  std::function<void(Collider&, ContactPhase)> onSend;
};

class ContactTrackerTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    EngineFixture::SetUp();
    std::string objects;
    for (const char* name : {"A", "B", "C", "D"}) {
      if (!objects.empty()) objects += ",";
      float x = static_cast<float>(objects.size()) * 10;
      objects += R"({"name": ")" + std::string(name) + R"(", "position": [)" + std::to_string(x) +
                 R"(, 0, 0], "components": [{"type": "BoxCollider", "isTrigger": )" +
                 (std::string(name) == "D" ? "true" : "false") + "}]}";
    }
    LoadScene("s", R"({"objects": [)" + objects + "]}");
  }
  Collider& C(const char* name) { return *FindGameObject(name)->GetComponent<Collider>(); }
  // One step: the pairs given as "AB" strings, each with one point whose normal is +x from the
  // second collider toward the first.
  std::vector<std::string> Step(std::initializer_list<const char*> pairs) {
    tracker.Clear();
    for (const char* p : pairs) {
      std::string a(1, p[0]), b(1, p[1]);
      tracker.AddPoint(C(a.c_str()), C(b.c_str()), Vector3(0), Vector3(1, 0, 0), 0);
    }
    sink.lines.clear();
    tracker.Deliver(sink);
    return sink.lines;
  }

  ContactTracker tracker;
  RecordingSink sink;
};

using Lines = std::vector<std::string>;

TEST_F(ContactTrackerTest, PairsBeginStayAndEndAcrossSteps) {
  EXPECT_EQ(Step({"AB"}), (Lines{"A begin B 1 1", "B begin A 1 -1"}));
  EXPECT_EQ(Step({"AB", "CD"}),
            (Lines{"A stay B 1 1", "B stay A 1 -1", "C begin D 1 1 trigger", "D begin C 1 -1 trigger"}));
  // What ended is merged with what stays, in key order; an ended pair has no points.
  EXPECT_EQ(Step({"CD"}), (Lines{"A end B 0", "B end A 0", "C stay D 1 1 trigger", "D stay C 1 -1 trigger"}));
  EXPECT_EQ(Step({}), (Lines{"C end D 0 trigger", "D end C 0 trigger"}));
  EXPECT_EQ(Step({}), Lines{});
}

TEST_F(ContactTrackerTest, OrderFollowsColliderIdsNotTheOrderPointsCameIn) {
  // Points come in with the later collider first and pairs out of order: the smaller id is the
  // pair's first side, its normal flipped to point toward it; a pair's points keep their order.
  tracker.Clear();
  tracker.AddPoint(C("D"), C("C"), Vector3(1), Vector3(1, 0, 0), 0);
  tracker.AddPoint(C("B"), C("A"), Vector3(2), Vector3(1, 0, 0), 0);
  tracker.AddPoint(C("A"), C("B"), Vector3(3), Vector3(1, 0, 0), 0);
  tracker.Deliver(sink);
  EXPECT_EQ(sink.lines, (Lines{"A begin B 2 -1", "B begin A 2 1", "C begin D 1 -1 trigger", "D begin C 1 1 trigger"}));
  ASSERT_EQ(tracker.pairs().size(), 2u);
  const auto& ab = tracker.pairs()[0];
  EXPECT_EQ(ab.a.Get(), &C("A"));
  const ContactPoint* pts = tracker.points().data() + ab.first;
  EXPECT_EQ(pts[0].point, Vector3(2));
  EXPECT_EQ(pts[0].thisCollider, &C("A"));
  EXPECT_EQ(pts[1].point, Vector3(3));
  EXPECT_EQ(pts[1].normal, Vector3(1, 0, 0));
}

TEST_F(ContactTrackerTest, PairsWhoseCollidersDieOrLeaveEndSilently) {
  Step({"AB", "AC", "CD"});
  Object::DestroyImmediate(Ref<Object>(FindGameObject("B")));
  C("C").SetEnabled(false);
  // B is gone and C left the world: nothing is sent for their pairs, and C's new points are
  // ignored.
  EXPECT_EQ(Step({"AC", "CD"}), Lines{});
  EXPECT_TRUE(tracker.pairs().empty());
  C("C").SetEnabled(true);
  EXPECT_EQ(Step({"AC"}), (Lines{"A begin C 1 1", "C begin A 1 -1"}));
}

TEST_F(ContactTrackerTest, ForgettingDuringDeliveryWaitsUntilTheEventsAreDone) {
  Step({"AB", "CD"});
  uint64_t b = C("B").shapeState()->id;
  // A's handler makes the tracker forget B while the step's events are still being sent.
  sink.onSend = [&](Collider& self, ContactPhase) {
    if (&self == &C("A")) tracker.Forget(b);
  };
  EXPECT_EQ(Step({"AB", "CD"}),
            (Lines{"A stay B 1 1", "B stay A 1 -1", "C stay D 1 1 trigger", "D stay C 1 -1 trigger"}));
  ASSERT_EQ(tracker.pairs().size(), 1u);
  sink.onSend = nullptr;
  // Forgotten, the pair begins again rather than staying.
  EXPECT_EQ(Step({"AB"}), (Lines{"A begin B 1 1", "B begin A 1 -1", "C end D 0 trigger", "D end C 0 trigger"}));
}

} // namespace
