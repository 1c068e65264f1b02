/*
 * Loads small JSON scenes, steps the engine and checks which contact and trigger calls reach
 * components, where bodies come to rest and what rays hit. The scene loader creates the recording
 * components, so they write to function-local statics that the tests read. Those statics outlive a
 * scene and a test, which is why the fixture clears the logged lines and counters before each one.
 * Most scenes share a ground whose top face lies at y = 0, so resting heights and hit points can
 * be worked out by hand.
 */
#include "engine/physics/Physics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CoreTypes.hpp"
#include "engine/core/Registry.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// Writes every contact and trigger call it hears, in order.
class ContactLog : public Component {
public:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  // Holds the points of the latest begin only, whichever component heard it, as each begin
  // overwrites the last.
  static std::vector<ContactPoint>& LastPoints() {
    static std::vector<ContactPoint> p;
    return p;
  }

protected:
  void Put(const char* what, const std::string& other) {
    Lines().push_back(gameObject().name() + " " + what + " " + other);
  }
  void OnContactBegin(const Collision& c) override {
    Put("begin", c.gameObject->name());
    LastPoints() = c.contacts;
  }
  void OnContactStay(const Collision& c) override { Put("stay", c.gameObject->name()); }
  void OnContactEnd(const Collision& c) override { Put("end", c.gameObject->name()); }
  // The separate words keep trigger lines from matching a count of contact lines: "tbegin" is
  // never equal to "begin".
  void OnTriggerBegin(Collider& o) override { Put("tbegin", o.gameObject().name()); }
  void OnTriggerEnd(Collider& o) override { Put("tend", o.gameObject().name()); }
};

// Takes one call only: the others are offered once, fall to the base bodies and are then left out.
template <int Which>
class OneCall : public Component {
public:
  // Each instantiation has its own n, so OnlyStay, OnlyEnd and OnlyTriggerEnd count independently.
  static int& Heard() {
    static int n = 0;
    return n;
  }

protected:
  void OnContactStay(const Collision&) override {
    // Which is fixed at compile time: for any value but 0 this override has an empty body.
    if constexpr (Which == 0) ++Heard();
  }
  void OnContactEnd(const Collision&) override {
    if constexpr (Which == 1) ++Heard();
  }
  void OnTriggerEnd(Collider&) override {
    if constexpr (Which == 2) ++Heard();
  }
};
using OnlyStay = OneCall<0>;
using OnlyEnd = OneCall<1>;
using OnlyTriggerEnd = OneCall<2>;

// Matches whole lines, so "Ball begin Ground" and "Ground begin Ball" are counted apart, one for
// each side of the pair.
int Count(const std::string& line) {
  int n = 0;
  for (auto& l : ContactLog::Lines()) n += l == line;
  return n;
}

class PhysicsTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    // Scenes name these components as strings, so they have to be registered before a test loads
    // its scene.
    TypeRegistry::Get().Add<ContactLog>("ContactLog");
    TypeRegistry::Get().Add<OnlyStay>("OnlyStay");
    TypeRegistry::Get().Add<OnlyEnd>("OnlyEnd");
    TypeRegistry::Get().Add<OnlyTriggerEnd>("OnlyTriggerEnd");
    EngineFixture::SetUp();
    ContactLog::Lines().clear();
    OnlyStay::Heard() = OnlyEnd::Heard() = OnlyTriggerEnd::Heard() = 0;
  }
  GameObject& Find(const char* name) { return *FindGameObject(name); }
};

// A box of height 1 centred at y = -0.5 spans -1 to 0. It has no Rigidbody, so it is static, and
// its log hears the ground's side of each contact.
constexpr const char* kGround = R"({"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "ContactLog"}]})";

// A comma always follows the ground, so objects must hold at least one JSON object, with further
// ones separated by commas.
std::string Scene(const std::string& objects) {
  return R"({"objects": [)" + std::string(kGround) + "," + objects + "]}";
}

TEST_F(PhysicsTest, FallingBodyBeginsOnceStaysEachStepAndEndsWhenLifted) {
  LoadScene("s", Scene(R"({"name": "Ball", "layer": "Walker", "position": [0, 2, 0], "components": [
      {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}, {"type": "ContactLog"}]})"));
  // The ball's centre drops from 2 to 0.5, its radius above the ground; the steps left after
  // landing have to yield more than 30 stays.
  Step(90);
  EXPECT_EQ(Count("Ball begin Ground"), 1);
  EXPECT_EQ(Count("Ground begin Ball"), 1);
  EXPECT_GT(Count("Ball stay Ground"), 30);
  // Resting on the ground's top face: the object's pose came back from the body.
  EXPECT_NEAR(Find("Ball").transform().position().y, 0.5f, 0.02f);
  ASSERT_FALSE(ContactLog::LastPoints().empty());
  EXPECT_NEAR(ContactLog::LastPoints()[0].point.y, 0.0f, 0.02f);
  // The ground's side is told first and the ball's second, so these are the points as the ball saw
  // them, with the normal pointing up toward it.
  EXPECT_NEAR(ContactLog::LastPoints()[0].normal.y, 1.0f, 1e-3f);

  auto rb = Find("Ball").GetComponent<Rigidbody>();
  // A kinematic body is not pulled by gravity, so the ball stays at y = 5 once placed there and
  // the contact cannot begin again.
  rb->SetKinematic(true);
  Find("Ball").transform().SetPosition({0, 5, 0});
  Step(3);
  EXPECT_EQ(Count("Ball end Ground"), 1);
  EXPECT_EQ(Count("Ground end Ball"), 1);
}

// A component that overrides only some of the calls still hears each of those every time, after
// the calls it leaves alone were found out and dropped.
TEST_F(PhysicsTest, EachContactCallReachesTheComponentsThatTakeIt) {
  // The zone spans y 1 to 2 and the ball's bottom starts at 2.5, so the ball enters the zone from
  // above on its way to the ground.
  LoadScene("s", Scene(R"({"name": "Zone", "position": [0, 1.5, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]}, {"type": "OnlyTriggerEnd"}]},
    {"name": "Ball", "layer": "Walker", "position": [0, 3, 0], "components": [
      {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}, {"type": "OnlyStay"}, {"type": "OnlyEnd"}]})"));
  Step(90);
  EXPECT_EQ(OnlyTriggerEnd::Heard(), 1) << "the ball fell through the zone";
  EXPECT_GT(OnlyStay::Heard(), 30) << "a stay every step on the ground";
  EXPECT_EQ(OnlyEnd::Heard(), 0);
  EXPECT_EQ(Count("Ground begin Ball"), 1) << "the ground's log still hears everything";
  // Both counts are taken before the next steps and only their growth is compared, so the test
  // need not know how many physics steps ten calls make.
  const int stays = Count("Ground stay Ball"), ballStays = OnlyStay::Heard();
  Step(10);
  EXPECT_GT(Count("Ground stay Ball"), stays);
  EXPECT_EQ(OnlyStay::Heard() - ballStays, Count("Ground stay Ball") - stays) << "both sides, each physics step";
  // What was left alone is no longer offered: the collider's calls, the stay-only component's begin.
  GameObject& ball = Find("Ball");
  // The last argument is the phase: 0 begin, 1 stay, 2 end. OneCall has no override for begin,
  // while OnlyEnd must still be offered end although it has not heard one yet.
  EXPECT_FALSE(ComponentCalls::HearsContact(*ball.GetComponent<SphereCollider>(), false, 1));
  EXPECT_FALSE(ComponentCalls::HearsContact(*ball.GetComponent<OnlyStay>(), false, 0));
  EXPECT_TRUE(ComponentCalls::HearsContact(*ball.GetComponent<OnlyStay>(), false, 1));
  EXPECT_TRUE(ComponentCalls::HearsContact(*ball.GetComponent<OnlyEnd>(), false, 2));

  Find("Ball").GetComponent<Rigidbody>()->SetKinematic(true);
  Find("Ball").transform().SetPosition({0, 8, 0});
  Step(3);
  EXPECT_EQ(OnlyEnd::Heard(), 1);
  EXPECT_EQ(Count("Ground end Ball"), 1);
}

// One row of the rule table. The strings second and zone are JSON fragments pasted into a scene:
// second supplies the rest of an object after its position, and may set a layer, while zone
// supplies entries of a components array.
struct PairCase {
  const char* name;
  const char* second; // the object placed overlapping a trigger box "Zone" at the origin
  const char* zone;   // the zone's components
  bool reports;
};

class PairRules : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairRules, WhoReportsToWhom) {
  const PairCase& c = GetParam();
  // Both objects sit at the same point, so they overlap from the start and only the rules decide
  // whether a call is sent. Only the zone carries a log.
  LoadScene("s", R"({"objects": [{"name": "Zone", "layer": "Target", "position": [0, 5, 0], "components": [)" +
                     std::string(c.zone) + R"(, {"type": "ContactLog"}]}, {"name": "Other", "position": [0, 5, 0], )" +
                     c.second + "}]}");
  Step(5);
  bool heard = false;
  // With a start position of 0, rfind can match only at the front of the line, so this asks
  // whether the zone itself heard anything, contact or trigger alike.
  for (auto& l : ContactLog::Lines()) heard |= l.rfind("Zone", 0) == 0;
  EXPECT_EQ(heard, c.reports) << c.name;
}

// Read the rows against each other: a static pair stays silent even with a trigger, a kinematic
// body reports to a trigger but not to a plain static collider, and a dynamic body does report to
// one. The last two rows take that reporting pair and silence it by a disabled collider or by
// layers.
INSTANTIATE_TEST_SUITE_P(
    Rules, PairRules,
    ::testing::Values(
        PairCase{"two statics never", R"("components": [{"type": "BoxCollider"}])", R"({"type": "BoxCollider"})",
                 false},
        PairCase{"static trigger and static collider never", R"("components": [{"type": "BoxCollider"}])",
                 R"({"type": "BoxCollider", "isTrigger": true})", false},
        PairCase{"trigger and kinematic body",
                 R"("components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider"}])",
                 R"({"type": "BoxCollider", "isTrigger": true})", true},
        PairCase{"dynamic body and static collider",
                 R"("components": [{"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider"}])",
                 R"({"type": "BoxCollider"})", true},
        PairCase{"kinematic body and static collider",
                 R"("components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider"}])",
                 R"({"type": "BoxCollider"})", false},
        PairCase{"switched-off collider", R"("components": [{"type": "Rigidbody", "useGravity": false},
                 {"type": "SphereCollider", "enabled": false}])",
                 R"({"type": "BoxCollider"})", false},
        PairCase{"layers the matrix separates", R"("layer": "Debris", "components": [{"type": "Rigidbody",
                 "useGravity": false}, {"type": "SphereCollider"}])",
                 R"({"type": "BoxCollider"})", false}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores here, so "two statics never"
      // becomes "two_statics_never". Names must still differ after the replacement. The cast
      // matters because isalnum is undefined for negative char values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(PhysicsTest, SwitchedOffAndSeparatedLayersBlockNothing) {
  LoadScene("s", Scene(R"({"name": "Off", "layer": "Walker", "position": [-2, 2, 0], "components": [
      {"type": "Rigidbody"}, {"type": "SphereCollider"}]},
    {"name": "Debris", "layer": "Debris", "position": [2, 2, 0], "components": [
      {"type": "Rigidbody"}, {"type": "SphereCollider"}]},
    {"name": "Target", "layer": "Target", "position": [2, 0.5, 0], "components": [{"type": "BoxCollider"}]})"));
  Find("Off").GetComponent<SphereCollider>()->SetEnabled(false);
  Step(60);
  // The ground's bottom face is at -1, so a centre below that has gone right through.
  EXPECT_LT(Find("Off").transform().position().y, -1.0f);            // fell through the ground
  // The target spans y 0 to 1; had it blocked the sphere, the centre would have come to rest near
  // 1.5 instead of 0.5.
  EXPECT_NEAR(Find("Debris").transform().position().y, 0.5f, 0.05f); // through the target, onto the ground
}

TEST_F(PhysicsTest, RaycastFindsTheFirstColliderAndHonoursMaskAndCapsuleAxis) {
  // No step is run in this test: colliders can be hit by rays as soon as the scene is loaded.
  LoadScene("s", Scene(R"({"name": "Upright", "layer": "WallCollider", "position": [0, 1, 0], "components": [
      {"type": "CapsuleCollider", "radius": 0.5, "height": 2}]},
    {"name": "Lying", "layer": "WallCollider", "position": [0, 1, 5], "components": [
      {"type": "CapsuleCollider", "radius": 0.5, "height": 2, "direction": 0}]})"));
  RaycastHit hit;
  // Straight down: the ground's top face.
  ASSERT_TRUE(Physics::Raycast({{5, 10, 5}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  // Across at y = 1.9: an upright capsule (0..2) is hit in its upper cap, one lying along x is not.
  ASSERT_TRUE(Physics::Raycast({{-5, 1.9f, 0}, {1, 0, 0}}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Upright");
  // The upper cap's centre is at y = 1 + 1 - 0.5 = 1.5, so the ray passes 0.4 above it. With
  // radius 0.5 the half chord is sqrt(0.25 - 0.16) = 0.3, giving x = -0.3.
  EXPECT_NEAR(hit.point.x, -std::sqrt(0.25f - 0.16f), 0.01f); // Bullet's convex ray test
  // Lying along x, the capsule reaches only from y 0.5 to 1.5, and from x -1 to 1, which the next
  // ray meets at its end.
  EXPECT_FALSE(Physics::Raycast({{-5, 1.9f, 5}, {1, 0, 0}}, hit));
  ASSERT_TRUE(Physics::Raycast({{-5, 1.0f, 5}, {1, 0, 0}}, hit));
  EXPECT_NEAR(hit.point.x, -1.0f, 1e-3f);
  // Layer mask without WallCollider, and a short ray.
  int ground = 1 << 8;
  // The upright capsule's side is 4.5 units from the ray's start. Here the mask leaves it out, and
  // below a length of 3 stops short of it.
  EXPECT_FALSE(Physics::Raycast({{-5, 1, 0}, {1, 0, 0}}, hit, kMaxFloat, ground));
  EXPECT_FALSE(Physics::Raycast({{-5, 1, 0}, {1, 0, 0}}, hit, 3.0f));
}

TEST_F(PhysicsTest, CollidersOfAnInactiveOrDestroyedObjectLeaveAtOnce) {
  LoadScene("s", Scene(R"({"name": "Post", "position": [0, 1, 0], "components": [{"type": "BoxCollider"}]})"));
  RaycastHit hit;
  Ray across{{-5, 1, 0}, {1, 0, 0}};
  ASSERT_TRUE(Physics::Raycast(across, hit));
  Find("Post").SetActive(false);
  // No step comes between the change and the ray: a collider must leave the world within the call
  // that deactivates or destroys its object.
  EXPECT_FALSE(Physics::Raycast(across, hit));
  // Despite the variable's name this is the ground. With the post already inactive, the downward
  // ray then has nothing left to hit.
  auto post = FindGameObject("Ground");
  Object::DestroyImmediate(Ref<Object>(post));
  EXPECT_FALSE(Physics::Raycast({{0, 10, 0}, {0, -1, 0}}, hit));
}

// Destroys at once, from its first contact, either its own object or the one it touched.
class DestroyAtOnceOnContact : public Component {
public:
  // Shared by all instances because the scene creates them; a test sets it before the first
  // contact can happen.
  static bool& Self() {
    static bool self = true;
    return self;
  }

protected:
  void OnContactBegin(const Collision& c) override {
    Object::DestroyImmediate(Self() ? gameObjectRef() : c.gameObject);
  }
};

// Contact delivery goes on over an object destroyed at once by a handler: the destroyed side
// hears nothing more (the ground hears first, the box second), the survivor goes on, nothing is
// an error, and no end of contact follows.
TEST_F(PhysicsTest, AnObjectDestroyedAtOnceInsideContactDeliveryHearsNothingMore) {
  TypeRegistry::Get().Add<DestroyAtOnceOnContact>("DestroyAtOnceOnContact");
  // onGround picks which object carries the destroying component and self whom it destroys. The
  // lines are the complete log expected, so a stray stay or end fails the case too.
  const struct {
    const char* what;
    bool onGround, self;
    const char* destroyed;
    std::vector<std::string> lines;
  } cases[] = {
      {"the box destroys itself", false, true, "Box", {"Ground begin Box", "Box begin Ground"}},
      {"the box destroys the ground", false, false, "Ground", {"Ground begin Box", "Box begin Ground"}},
      {"the ground destroys the box before it hears", true, false, "Box", {"Ground begin Box"}},
      {"the ground destroys itself", true, true, "Ground", {"Ground begin Box"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ContactLog::Lines().clear();
    DestroyAtOnceOnContact::Self() = c.self;
    // Added after ContactLog in the components list, so the object's begin is logged before the
    // destruction happens.
    const std::string destroyer = R"(, {"type": "DestroyAtOnceOnContact"})";
    LoadScene("s", R"({"objects": [{"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "ContactLog"})" +
                       (c.onGround ? destroyer : "") + R"(]},
        {"name": "Box", "position": [0, 1, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
        {"type": "ContactLog"})" +
                       (c.onGround ? "" : destroyer) + "]}]}");
    Step(60);
    EXPECT_EQ(ContactLog::Lines(), c.lines);
    EXPECT_EQ(FindGameObject(c.destroyed), nullptr);
    EXPECT_NE(FindGameObject(std::string(c.destroyed) == "Box" ? "Ground" : "Box"), nullptr);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log->errorLines().empty()) << log->errorLines().front();
  }
}

TEST_F(PhysicsTest, MovedStaticsAndFrozenRotation) {
  LoadScene("s", Scene(R"({"name": "Post", "position": [0, 1, 0], "components": [{"type": "BoxCollider"}]},
    {"name": "Walker", "layer": "Walker", "position": [-3, 1, 0], "components": [
      {"type": "Rigidbody", "constraints": "FreezeRotation"}, {"type": "CapsuleCollider", "radius": 0.5, "height": 2}]})"));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{0, 1, -5}, {0, 0, 1}}, hit));
  EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);
  Find("Post").transform().SetPosition({0, 1, 8});
  // The moved post is found at its new place without a step: its near face is at 8 - 0.5 = 7.5.
  ASSERT_TRUE(Physics::Raycast({{0, 1, -5}, {0, 0, 1}}, hit));
  EXPECT_NEAR(hit.point.z, 7.5f, 1e-3f);
  // Pushed sideways against the ground with friction, a frozen walker slides and stays upright.
  auto rb = Find("Walker").GetComponent<Rigidbody>();
  for (int i = 0; i < 60; ++i) {
    // Set anew before each step because friction would slow the walker; the vertical part is kept
    // so that gravity and the ground still act on it.
    rb->SetVelocity({2, rb->velocity().y, 0});
    Step();
  }
  EXPECT_GT(Find("Walker").transform().position().x, -1.5f);
  EXPECT_NEAR(glm::dot(Find("Walker").transform().up(), Vector3(0, 1, 0)), 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, SameSceneTwiceGivesTheSamePoses) {
  // B starts turned and off centre above A, so it lands unevenly and a small difference between
  // runs would show in the final poses.
  auto run = [&] {
    LoadScene(
        "s",
        Scene(R"({"name": "A", "position": [0, 3, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
      {"name": "B", "position": [0.3, 5, 0.2], "rotation": [10, 20, 30], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})"));
    Step(120);
    Vector3 a = Find("A").transform().position(), b = Find("B").transform().position();
    Quaternion q = Find("B").transform().rotation();
    return std::vector<float>{a.x, a.y, a.z, b.x, b.y, b.z, q.w, q.x, q.y, q.z};
  };
  auto first = run();
  // The engine is restarted so that the second run inherits no physics state from the first. The
  // poses are then compared exactly, without a tolerance.
  StopEngine();
  StartEngine({});
  EXPECT_EQ(first, run());
}

} // namespace
