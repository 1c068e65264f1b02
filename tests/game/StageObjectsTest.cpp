/*
 * Runs small stages frame by frame and checks how walkers go round obstacles, come to rest, yield
 * and wander, and how a breakable object breaks and is cleaned up. The tests build a scene from
 * JSON text, step the engine until the objects are in place, call StartMove on a walker and then
 * step until a condition holds or the frames run out. A breakable is struck by a walker that
 * really walks into it, and the contact points recorded on the vase are compared with the objects
 * the break made. The yield rule is also tested by calling the contact handler directly, since a
 * physics step would change the velocities it reads.
 */
#include "game/StageObjects.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/EngineTypes.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/CoreTypes.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"
#include "game/BreakableObject.hpp"
#include "game/MoveObject.hpp"
#include "tests/common/StageKit.hpp"

using namespace eng;
using testing_support::Ground;
using testing_support::Stage;
using testing_support::Walker;

namespace {

// Keeps the contact points of the collisions that begin on its object.
class BeginPoints : public Component {
public:
  // One entry for each collision that began, in order of arrival. The points are copied out so
  // that a test can compare them after the callback has returned.
  std::vector<std::vector<Vector3>> collisions;

protected:
  void OnContactBegin(const Collision& c) override {
    std::vector<Vector3> pts;
    for (auto& p : c.contacts) pts.push_back(p.point);
    collisions.push_back(pts);
  }
};

// The vase of these tests: at the origin, with BeginPoints beside its colliders.
std::string Vase(bool trigger, bool innerSolid) {
  testing_support::TargetOptions o;
  o.trigger = trigger;
  o.innerSolid = innerSolid;
  o.extraComponents = R"({"type": "BeginPoints"})";
  return testing_support::Target("Vase", {0, 0, 0}, o);
}

class StageObjects : public testing_support::StageFixture {
protected:
  void SetUp() override {
    // The vase's JSON names this component by its string, so the type must be registered before a
    // scene with a vase is loaded.
    TypeRegistry::Get().Add<BeginPoints>("BeginPoints");
    StageFixture::SetUp();
  }
};

TEST_F(StageObjects, WalkerWalksAroundAnObstacleToItsTarget) {
  // The block covers x -4..4 and z -0.5..0.5, right across the straight line from z -6 to z 6. Its
  // obstacle has the size of its collider, so the path has to bend where the body would be
  // stopped.
  LoadStage("stage1", {Ground(), R"({"name": "Block", "position": [0, 1, 0], "components": [
      {"type": "BoxCollider", "size": [8, 2, 1]}, {"type": "NavMeshObstacle", "size": [8, 2, 1]}]})",
                       Walker("W", {0, 0, -6})});
  ASSERT_TRUE(NavMesh::SceneHasMesh(SceneManager::activeScene()));
  Step();
  auto w = Mover("W");
  w->StartMove();
  bool crossedBlock = false;
  int frames = WalkTo("W", {0, 0, 6}, 900, [&] {
    Vector3 p = Pos("W");
    // The walker's centre is tested against the block's footprint, and the flag stays set once any
    // frame finds it inside.
    crossedBlock |= std::fabs(p.x) < 4 && std::fabs(p.z) < 0.5f;
    return glm::length(Vector3(p.x, 0, p.z - 6)) < 0.6f;
  });
  EXPECT_GT(frames, 0) << "walker ended at " << Pos("W").x << ", " << Pos("W").z;
  EXPECT_FALSE(crossedBlock);
  // It went round an end of the block, not through it.
  EXPECT_TRUE(w->IsMove());
  EXPECT_NEAR(Pos("W").y, 0.0f, 0.05f);
}

TEST_F(StageObjects, BlockedByStaticCapsulesComesToRestAfterThreeStillSeconds) {
  std::vector<std::string> objs = {Ground(), Walker("W", {0, 0, -4})};
  // Seventeen capsules stand 0.8 apart with radius 0.5, so neighbours overlap by 0.2 and leave no
  // gap. Unlike the block in the test before, they have no NavMeshObstacle, so the walker presses
  // against them instead of going round.
  for (int i = -8; i <= 8; ++i)
    objs.push_back(
        R"({"name": "Cap", "layer": "WallCollider", "position": [)" + std::to_string(i * 0.8f) +
        R"(, 0, 0], "components": [{"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 3}]})");
  LoadStage("stage1", objs);
  Step();
  auto w = Mover("W");
  w->StartMove();
  float timerStart = -1, restAt = -1;
  WalkTo("W", {0, 0, 6}, 900, [&] {
    // StopTime is the time at which the current still period began. It is taken when CanStop is
    // first seen and forgotten if CanStop drops before the walker rests, so timerStart belongs to
    // the period that led to the stop.
    if (w->CanStop && timerStart < 0) timerStart = w->StopTime();
    if (!w->CanStop && !w->IsStop) timerStart = -1;
    if (w->IsStop) restAt = Time::time();
    return w->IsStop;
  });
  ASSERT_GT(restAt, 0) << "never came to rest; z = " << Pos("W").z;
  // The row's near side is at z -0.5 and the walker's radius is 0.5, which holds its centre near
  // -1. The limit leaves 0.1 for the solver.
  EXPECT_LT(Pos("W").z, -0.9f); // held by the row
  EXPECT_FALSE(w->IsMove());
  EXPECT_GT(restAt, timerStart + 3.0f);
  // The wait is checked once a frame, so the stop may come up to one frame after the three
  // seconds. The extra half frame absorbs rounding of the times.
  EXPECT_LE(restAt, timerStart + 3.0f + 1.5f / 60.0f);
  Step(3);
  EXPECT_EQ(FindGameObject("W")->GetComponent<Rigidbody>()->velocity().x, 0.0f);
  EXPECT_FALSE(FindGameObject("W")->GetComponent<Animator>()->GetBool(MoveObject::AnimatorWalkName));
}

TEST_F(StageObjects, OneMovingFrameCancelsTheStopTimer) {
  LoadStage("stage1", {Ground(), Walker("W", {0, 0, 0}, 0.1f)});
  Step();
  auto w = Mover("W");
  w->StartMove();
  // At the origin, the first walking frame already counts as still.
  w->SetTargetPosition({0, 0, 0});
  Step();
  ASSERT_TRUE(w->CanStop);
  float first = w->StopTime();
  // Two seconds, short of the three that bring the walker to rest, so the first timer is still
  // running when it is cancelled.
  Step(120);
  ASSERT_TRUE(w->CanStop);
  // A jump of 0.5 in one frame is well above the 0.1 given to this walker, so that frame counts as
  // moving. The next one is still again and starts a new timer.
  FindGameObject("W")->transform().SetPosition({0.5f, 0, 0});
  Step();
  EXPECT_FALSE(w->CanStop);
  Step();
  ASSERT_TRUE(w->CanStop);
  float second = w->StopTime();
  EXPECT_GT(second, first + 2.0f);
  while (Time::time() <= first + 3.2f) Step();
  // At first + 3.2 the old timer would have run out, while the new one, begun more than two
  // seconds later, is not yet due.
  EXPECT_FALSE(w->IsStop); // the old timer no longer counts
  while (!w->IsStop && Time::time() < second + 4) Step();
  EXPECT_TRUE(w->IsStop);
  EXPECT_GT(Time::time(), second + 3.0f);
  EXPECT_LT(Time::time(), second + 3.05f);
}

struct YieldCase {
  const char* name;
  float otherZ;     // where the other walker stands (this one is at the origin, heading +z)
  float otherGoalZ; // where the other walks to
  bool thisSlowed;  // this walker drops its speed
  bool otherSlowed;
};

class YieldRule : public StageObjects, public ::testing::WithParamInterface<YieldCase> {};

TEST_P(YieldRule, SlowsOnlyBehindABodyMovingTheSameWay) {
  const YieldCase& c = GetParam();
  // The two walkers have radius 0.5 and start 0.99 apart, so they touch from the beginning and the
  // contact handler has something to react to.
  LoadStage("stage1", {Ground(60), Walker("A", {0, 0, 0}), Walker("B", {0, 0, c.otherZ})});
  Step();
  auto a = Mover("A"), b = Mover("B");
  a->StartMove();
  b->StartMove();
  float minA = 1, minB = 1;
  // While they still meet head-on or nose to tail (later they may slide past each other).
  for (int i = 0; i < 20; ++i) {
    a->SetTargetPosition({0, 0, 25});
    b->SetTargetPosition({0, 0, c.otherGoalZ});
    Step();
    // The lowest value over the run is kept, because a slowed walker may have regained speed by
    // the last frame.
    minA = std::min(minA, a->DownSpeed());
    minB = std::min(minB, b->DownSpeed());
  }
  EXPECT_EQ(minA < 0.1f, c.thisSlowed) << c.name << " minA " << minA;
  EXPECT_EQ(minB < 0.1f, c.otherSlowed) << c.name << " minB " << minB;
}

INSTANTIATE_TEST_SUITE_P(Cases, YieldRule,
                         ::testing::Values(YieldCase{"ahead_same_way", 0.99f, 25, true, false},
                                           YieldCase{"behind_same_way", -0.99f, 25, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Head-on bodies in contact leave the solver with equal speeds along the normal, so "moving
// against" cannot last through a physics step: that row calls the handler with set velocities.
TEST_F(StageObjects, YieldRuleReadsTagVelocitiesAndOffset) {
  // "Plain" carries the Movable tag and a collider but no Rigidbody, for the failing contact at
  // the end.
  LoadScene(
      "stage1",
      Stage(
          {Ground(60), Walker("A", {0, 0, 0}), Walker("B", {0, 0, 2}),
           R"({"name": "Plain", "tag": "Movable", "position": [0, 0, 2], "components": [{"type": "BoxCollider"}]})"}));
  Step();
  auto a = Mover("A");
  auto bodyA = FindGameObject("A")->GetComponent<Rigidbody>();
  auto bodyB = FindGameObject("B")->GetComponent<Rigidbody>();
  struct Row {
    const char* name;
    Vector3 va, vb;
    const char* other;
    const char* tag;
    bool slowed;
  } rows[] = {{"ahead, against", {0, 0, 1}, {0, 0, -1}, "B", "Movable", false},
              {"ahead, across", {0, 0, 1}, {1, 0, 0}, "B", "Movable", false},
              {"behind, same way", {0, 0, -1}, {0, 0, -1}, "B", "Movable", false},
              {"not Movable", {0, 0, 1}, {0, 0, 1}, "B", "Untagged", false},
              {"ahead, same way", {0, 0, 1}, {0, 0, 1}, "B", "Movable", true}}; // last: nothing raises it again
  // B is 2 units ahead of A on +z throughout. "Behind" is made by turning A's velocity to -z, so
  // that it moves away from B.
  for (auto& r : rows) {
    FindGameObject("B")->SetTag(r.tag);
    bodyA->SetVelocity(r.va);
    bodyB->SetVelocity(r.vb);
    float before = a->DownSpeed();
    // Only the collider and its object are filled in. The handler gets B's velocity from B's body,
    // so both velocities must be set before the call.
    Collision c;
    c.collider = FindGameObject(r.other)->GetComponent<Collider>();
    c.gameObject = c.collider->gameObjectRef();
    ComponentCalls::ContactStay(*a, c);
    EXPECT_EQ(a->DownSpeed(), r.slowed ? 0.0f : before) << r.name;
  }
  // A Movable collider without a body: the handler fails for that contact, and says so.
  log->Clear();
  // The log was cleared just before, so an error line found below can only come from this contact.
  Collision plain;
  plain.collider = FindGameObject("Plain")->GetComponent<Collider>();
  bodyA->SetVelocity({0, 0, 1});
  float before = a->DownSpeed();
  ComponentCalls::ContactStay(*a, plain);
  EXPECT_EQ(a->DownSpeed(), before);
  EXPECT_FALSE(log->errorLines().empty());
}

TEST_F(StageObjects, RandomWalkPicksDestinationsOnTheMesh) {
  // The ground reaches 40 units each way. A first destination up to 10 from the middle plus a
  // second one 30 units on therefore still lies within it.
  LoadStage("stage1", {Ground(80), Walker("W", {0, 0, 0})});
  Step();
  auto w = Mover("W");
  auto agent = FindGameObject("W")->GetComponent<NavMeshAgent>();
  w->StartMove();
  w->SetNoTarget();
  Vector3 d = agent->destination();
  EXPECT_TRUE(w->IsRandomWalk());
  // The first destination has whole-number coordinates from -10 up to and including 9.
  EXPECT_EQ(d.x, std::floor(d.x));
  EXPECT_GE(d.x, -10);
  EXPECT_LE(d.x, 9);
  EXPECT_GE(d.z, -10);
  EXPECT_LE(d.z, 9);
  w->SetNoTarget();
  EXPECT_EQ(agent->destination(), d); // kept until the walker gets near it
  NavMeshHit hit;
  Vector3 next = d;
  // SetNoTarget is called every frame, and the loop ends when it first gives a new destination,
  // which happens once the walker is near the old one.
  for (int i = 0; i < 900 && next == d; ++i) {
    w->SetNoTarget();
    Step();
    next = agent->destination();
  }
  ASSERT_NE(next, d);
  Vector3 p = Pos("W");
  // The new destination is measured from where the walker is now, not from the old destination.
  // The tolerance covers the distance walked in the step between choosing and measuring.
  EXPECT_NEAR(glm::length(Vector3(next.x - p.x, 0, next.z - p.z)), 30.0f, 0.5f);
  EXPECT_TRUE(NavMesh::SamplePosition(next, hit, 0.5f, 1)); // 30 units out is still on the 80-unit ground
}

TEST_F(StageObjects, WithoutANavigationMeshTheSearchIsBoundedAndLoggedOnce) {
  LoadStage("stage1", {R"({"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "size": [40, 1, 40]}]})",
                       Walker("W", {0, 0, 0})});
  Step();
  auto w = Mover("W");
  auto agent = FindGameObject("W")->GetComponent<NavMeshAgent>();
  w->StartMove();
  w->SetNoTarget();
  Step(5);
  EXPECT_EQ(agent->destination(), Vector3(0));
  int lines = 0;
  for (auto& l : log->errorLines()) lines += l.find("has no navigation mesh") != std::string::npos;
  // One line only, although more frames have passed since the search failed.
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(FindGameObject("W")->GetComponent<Rigidbody>()->velocity(), Vector3(0));
}

int CountNamed(const BreakableObject& b, const std::string& prefix) {
  int n = 0;
  // rfind with position 0 can match only at the start of the name, so this is a prefix test. A
  // null reference adds nothing.
  for (auto& o : b.subObjects()) n += o && o->name().rfind(prefix, 0) == 0;
  return n;
}

TEST_F(StageObjects, StruckBreakableBreaksOnceWithDebrisSmokeAndABangPerContactPoint) {
  LoadStage("stage1", {Ground(), Vase(false, false), Walker("W", {0, 0, -3})});
  Step();
  auto vase = FindGameObject("Vase");
  auto brk = vase->GetComponent<BreakableObject>();
  ASSERT_TRUE(vase->transform().Find("Look")->gameObject().activeSelf());
  Mover("W")->StartMove();
  // The walk ends as soon as the break is seen, so the counts below are those of the first blow.
  ASSERT_GT(WalkTo("W", {0, 0, 0}, 600, [&] { return brk->IsBreak(); }), 0);
  auto points = vase->GetComponent<BeginPoints>()->collisions;
  ASSERT_EQ(points.size(), 1u);
  size_t bangs = points[0].size();
  ASSERT_GE(bangs, 1u);
  EXPECT_FALSE(vase->transform().Find("Look")->gameObject().activeSelf());
  EXPECT_EQ(CountNamed(*brk, "Rubble"), 3);
  EXPECT_EQ(CountNamed(*brk, "Smoke"), 2);
  ASSERT_EQ(brk->subObjects().size(), 5 + bangs);
  // The list has a fixed order: three pieces of rubble, two of smoke, then the bangs from index 5
  // on, in the order of the contact points.
  for (size_t i = 0; i < bangs; ++i) EXPECT_EQ(brk->subObjects()[5 + i]->transform().position(), points[0][i]);
  for (size_t i = 0; i < 5; ++i) {
    Vector3 p = brk->subObjects()[i]->transform().position();
    EXPECT_LE(std::fabs(p.x), 1.0f);
    EXPECT_LE(std::fabs(p.z), 0.5f);
    EXPECT_EQ(p.y, 0.0f);
  }
  // With the colliders off, the walker can go on through the place where the vase stood, and no
  // further contact can begin.
  for (auto& c : vase->GetComponents<Collider>()) EXPECT_FALSE(c->enabled());
  // The walker passes through; nothing more is made.
  WalkTo("W", {0, 0, 0}, 120, [] { return false; });
  EXPECT_EQ(brk->subObjects().size(), 5 + bangs);
  // Made in the active scene, the smoke plays its burst and finishes.
  auto smoke = brk->subObjects()[3]->GetComponent<ParticleSystem>();
  // Index 3 is the first smoke, after the three pieces of rubble. The 120 frames walked above give
  // it two seconds to finish.
  EXPECT_TRUE(smoke->isStopped());
}

TEST_F(StageObjects, TriggerEntryBreaksWithoutBangsAndALaterCollisionAddsOnlyBangs) {
  // The vase has a trigger and a solid collider inside it, so the walker first enters the trigger
  // and only later strikes something solid.
  LoadStage("stage1", {Ground(), Vase(true, true), Walker("W", {0, 0, -4})});
  Step();
  auto vase = FindGameObject("Vase");
  auto brk = vase->GetComponent<BreakableObject>();
  Mover("W")->StartMove();
  ASSERT_GT(WalkTo("W", {0, 0, 0}, 600, [&] { return brk->IsBreak(); }), 0);
  // Three pieces of rubble and two of smoke. Entering a trigger brings no contact points, so there
  // are no bangs.
  EXPECT_EQ(brk->subObjects().size(), 5u);
  EXPECT_FALSE(vase->transform().Find("Look")->gameObject().activeSelf());
  // The colliders must stay on after a trigger entry, or the walker could never reach the solid
  // one.
  for (auto& c : vase->GetComponents<Collider>()) EXPECT_TRUE(c->enabled());
  auto begins = vase->GetComponent<BeginPoints>();
  ASSERT_GT(WalkTo("W", {0, 0, 0}, 600, [&] { return !begins->collisions.empty(); }), 0);
  EXPECT_EQ(CountNamed(*brk, "Rubble"), 3);
  EXPECT_EQ(CountNamed(*brk, "Smoke"), 2);
  // The collision adds one bang per contact point and no second set of rubble and smoke, since the
  // vase is already broken.
  EXPECT_EQ(brk->subObjects().size(), 5 + begins->collisions[0].size());
  for (auto& c : vase->GetComponents<Collider>()) EXPECT_FALSE(c->enabled());
}

TEST_F(StageObjects, UnloadingTheStageDestroysEverythingTheBreakableMade) {
  // This scene stays the active one while the stage is loaded beside it, so what the vase makes
  // ends up outside the stage.
  LoadScene("MainScene", R"({"objects": [{"name": "Keeper"}]})");
  AddScene("stage1", Stage({Ground(), Vase(false, false), Walker("W", {0, 0, -3})}));
  SceneManager::LoadSceneAsync("stage1");
  Step(2);
  Scene stage = SceneManager::GetSceneByName("stage1");
  ASSERT_TRUE(stage.isLoaded());
  ASSERT_EQ(SceneManager::activeScene().name(), "MainScene");
  auto brk = FindGameObject("Vase")->GetComponent<BreakableObject>();
  Mover("W")->StartMove();
  ASSERT_GT(WalkTo("W", {0, 0, 0}, 600, [&] { return brk->IsBreak(); }), 0);
  // The references are copied because the breakable, which owns the list, is gone after the
  // unload.
  std::vector<Ref<GameObject>> made = brk->subObjects();
  ASSERT_GE(made.size(), 6u);
  // Unloading the stage does not by itself remove objects of another scene. They go only because
  // the breakable destroys what it made.
  for (auto& o : made) EXPECT_EQ(o->scene().name(), "MainScene");
  SceneManager::UnloadSceneAsync(stage);
  // The unload is asynchronous, so frames must pass before its effects can be checked.
  Step(2);
  EXPECT_FALSE(brk.isAlive());
  for (auto& o : made) EXPECT_FALSE(o.isAlive());
  EXPECT_FALSE(NavMesh::SceneHasMesh(stage));
}

} // namespace
