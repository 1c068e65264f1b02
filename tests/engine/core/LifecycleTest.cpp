/*
 * Checks when the engine calls into components and how handles behave once their objects are gone.
 * A test loads a scene from JSON text, advances frames with Step, and compares the calls that
 * Recorder components left in the shared Calls() list, or reads the captured log. Because that
 * list also collects what loading records, tests clear it between phases to see one phase at a
 * time. Other tests follow handles past the end of their objects and of the engine, copy
 * templates, and measure how far physics time advances.
 */
#include <gtest/gtest.h>

#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/engine/core/TestComponents.hpp"

using namespace eng;
using core_tests::Calls;
using core_tests::Recorder;

namespace {

class Lifecycle : public testing_support::EngineFixture {
protected:
  // Scene text names Recorder by a string, so its type is registered before a test loads a scene.
  // Clearing comes last, leaving each test an empty list whatever was recorded earlier.
  void SetUp() override {
    core_tests::RegisterTestTypes();
    EngineFixture::SetUp();
    Calls().clear();
  }
};

// Three cases in one scene: A runs at once; Off is inactive and so holds back Kid, which is not
// marked inactive itself; B is active but its component is disabled. Labels prefix the recorded
// calls, as in a:create.
const char* kTwoObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "Label": "a"}]},
  {"name": "Off", "active": false, "components": [{"type": "Recorder", "Label": "off"}],
   "children": [{"name": "Kid", "components": [{"type": "Recorder", "Label": "kid"}]}]},
  {"name": "B", "components": [{"type": "Recorder", "Label": "b", "enabled": false}]}
]})";

TEST_F(Lifecycle, CreationBeforeStartBeforeFirstFrameAndNothingForInactive) {
  LoadScene("s", kTwoObjects);
  // A disabled component on an active object is still created, hence b:create without b:enable.
  // Start is absent because it waits for the first frame.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a:create", "a:enable", "b:create"}));
  Calls().clear();
  Step();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a:start", "a:frame", "a:late"}));

  // Switching the inactive parent on brings its subtree to life, in hierarchy order; the start
  // comes before the next per-frame call.
  Calls().clear();
  engine->FindObjectOfType<Recorder>(); // queries do not disturb the order
  Ref<GameObject> off;
  for (auto& r : SceneManager::activeScene().rootGameObjects())
    if (r->name() == "Off") off = r;
  off->SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"off:create", "off:enable", "kid:create", "kid:enable"}));
  Calls().clear();
  Step();
  // Both pending starts run before any frame call, even that of A, which comes earlier in the
  // hierarchy. The late calls begin only after all the frame calls are done.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"off:start", "kid:start", "a:frame", "off:frame", "kid:frame", "a:late",
                                               "off:late", "kid:late"}));
}

TEST_F(Lifecycle, DisabledComponentStartsWhenEnabled) {
  LoadScene("s", kTwoObjects);
  Step();
  Calls().clear();
  // The search also returns disabled components, which is how b can be reached here.
  auto recorders = FindObjectsOfType<Recorder>();
  Ref<Recorder> b;
  for (auto& r : recorders)
    if (r->Label == "b") b = r;
  ASSERT_TRUE(b.isAlive());
  b->SetEnabled(true);
  Step();
  // There is no b:create, since that call came at load and was cleared with the first frame's
  // calls. The start that b missed while disabled comes now, ahead of the frame calls.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"b:enable", "b:start", "a:frame", "b:frame", "a:late", "b:late"}));
}

TEST_F(Lifecycle, DestructionAtEndOfFrameAndHandles) {
  LoadScene("s", kTwoObjects);
  Step();
  Ref<Recorder> a = FindObjectOfType<Recorder>();
  // Taken while the component is alive, because going through a after its destruction throws.
  Ref<GameObject> go = a->gameObjectRef();
  Calls().clear();
  Object::Destroy(go);
  EXPECT_TRUE(a.isAlive()) << "destruction waits for the end of the frame";
  Step();
  // The frame in which it is destroyed still runs its steps; the calls come at the end.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a:frame", "a:late", "a:disable", "a:destroyed"}));
  EXPECT_FALSE(a.isAlive());
  EXPECT_FALSE(go.isAlive());
  EXPECT_FALSE(a.isNull()) << "the plain reference test still sees a handle";
  // Two failures are kept apart: a handle whose object was destroyed throws MissingReferenceError,
  // while one that never had an object throws NullReferenceError.
  EXPECT_THROW(a->Label, MissingReferenceError);
  Ref<Recorder> empty;
  EXPECT_TRUE(empty.isNull());
  EXPECT_THROW(empty->Label, NullReferenceError);
  Calls().clear();
  Step();
  EXPECT_TRUE(Calls().empty()) << "a destroyed component gets no more calls";
}

// The engine goes, the handles stay: each reads as destroyed (never dangles), destroying through
// it does nothing, and objects of a later engine, even at the same addresses, are not it.
TEST_F(Lifecycle, HandlesOutliveTheWholeEngineAndReadAsDestroyed) {
  LoadScene("s", kTwoObjects);
  AddTemplate("T", R"({"objects": [{"name": "Proto"}]})");
  Step();
  Ref<Recorder> a = FindObjectOfType<Recorder>();
  Ref<GameObject> go = a->gameObjectRef();
  Ref<GameObject> off; // inactive: its components were never created
  for (auto& r : SceneManager::activeScene().rootGameObjects())
    if (r->name() == "Off") off = r;
  Ref<Template> tmpl = Assets::LoadTemplate("T");
  // Held as plain Object references so that one loop covers a component, an active object, an
  // inactive object and a template.
  const std::vector<Ref<Object>> handles = {a, go, off, tmpl};
  for (auto& h : handles) ASSERT_TRUE(h.isAlive());

  StopEngine();
  // Run twice, first with no engine and then beside a new one. TryGet answers a dead handle with
  // nullptr where Get throws, and a copy of a dead handle still equals it.
  auto expectDead = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const Ref<Object>& h : handles) {
      EXPECT_FALSE(h.isNull());
      EXPECT_FALSE(h.isAlive());
      EXPECT_EQ(h.TryGet(), nullptr);
      EXPECT_THROW(h.Get(), MissingReferenceError);
      Ref<Object> copy = h;
      EXPECT_TRUE(copy == h);
      Object::Destroy(h);
      Object::DestroyImmediate(h);
    }
    EXPECT_THROW(a->Label, MissingReferenceError);
  };
  expectDead("no engine");

  StartEngine({});
  // The types are registered again for the new engine, before the scene text names Recorder.
  core_tests::RegisterTestTypes();
  LoadScene("s", kTwoObjects);
  Step();
  Ref<Recorder> fresh = FindObjectOfType<Recorder>();
  expectDead("a new engine with the same scene");
  EXPECT_FALSE(fresh == a);
  EXPECT_TRUE(fresh.isAlive());
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsItsObject) {
  LoadScene("s", kTwoObjects);
  Step();
  Ref<Recorder> a = FindObjectOfType<Recorder>();
  Ref<GameObject> go = a->gameObjectRef();
  Object::Destroy(a);
  Step();
  EXPECT_FALSE(a.isAlive());
  EXPECT_TRUE(go.isAlive());
  // A fresh lookup finds no component and gives a null reference, unlike the old handle a, which
  // is dead but not null.
  EXPECT_TRUE(go->GetComponent<Recorder>().isNull());
}

TEST_F(Lifecycle, ErrorInAFrameStepIsLoggedAndTheGameGoesOn) {
  LoadScene("s", R"({"objects": [
    {"name": "Bad", "components": [{"type": "Recorder", "Label": "bad", "ThrowInFrame": true}]},
    {"name": "Good", "components": [{"type": "Recorder", "Label": "good"}]}]})");
  Step(2);
  int goodFrames = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (auto& c : Calls()) goodFrames += c == "good:frame";
  EXPECT_EQ(goodFrames, 2);
  auto errors = log->errorLines();
  // One error for each of the two frames: a component that throws is not switched off but called
  // again in the next frame.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("InvalidOperationError: boom"), std::string::npos);
  EXPECT_NE(errors[0].find("Recorder.OnFrame of 'Bad'"), std::string::npos);
}

TEST_F(Lifecycle, TemplateCopiesRepointReferencesIntoTheCopy) {
  // Target and Peer use the same path, yet Target resolves to the child object and Peer to the
  // Recorder on it.
  AddTemplate("Pair", R"({"objects": [{"name": "Root",
     "components": [{"type": "Recorder", "Label": "root", "Target": {"ref": "Root/Child"}, "Peer": {"ref": "Root/Child"}}],
     "children": [{"name": "Child", "components": [{"type": "Recorder", "Label": "child", "Number": 7}]}]}]})");
  LoadScene("s", R"({"objects": []})");
  Ref<Template> t = Assets::LoadTemplate("Pair");
  Ref<GameObject> a = Instantiate(t, Vector3(1, 2, 3), math::Identity());
  Ref<GameObject> b = Instantiate(t, Vector3(4, 5, 6), math::Identity());
  Ref<Recorder> ra = a->GetComponent<Recorder>();
  Ref<Recorder> rb = b->GetComponent<Recorder>();
  // Compares identity, not names: each copy must point at its own child, not at the template's or
  // the other copy's.
  EXPECT_TRUE(ra->Target.Is(&a->transform().GetChild(0).gameObject()));
  EXPECT_TRUE(rb->Target.Is(&b->transform().GetChild(0).gameObject()));
  EXPECT_EQ(ra->Peer->Number, 7);
  EXPECT_EQ(a->transform().position(), Vector3(1, 2, 3));
  EXPECT_EQ(a->scene(), SceneManager::activeScene());
  EXPECT_TRUE(t->root().GetComponent<Recorder>()->Target.Is(&t->root().transform().GetChild(0).gameObject()))
      << "the template itself is untouched";
  // Two copies with two recorders each, and two calls per recorder (create and enable), make 8.
  // The template's own recorders add nothing, and no start appears because no frame has run.
  EXPECT_EQ(Calls().size(), 8u) << "each copy is created and enabled: " << Calls().size();
}

TEST_F(Lifecycle, FindOrderIsSceneLoadOrderThenHierarchy) {
  AddScene("one", R"({"objects": [{"name": "P", "components": [{"type": "Recorder", "Label": "p"}],
                       "children": [{"name": "Q", "components": [{"type": "Recorder", "Label": "q"}]}]},
                      {"name": "R", "components": [{"type": "Recorder", "Label": "r"}]}]})");
  AddScene("two", R"({"objects": [{"name": "S", "components": [{"type": "Recorder", "Label": "s"}]}]})");
  SceneManager::LoadScene("two");
  // Additive keeps scene two loaded, so its s comes first. Within scene one, child q precedes r,
  // the next root.
  SceneManager::LoadScene("one", LoadSceneMode::Additive);
  std::vector<std::string> order;
  for (auto& r : FindObjectsOfType<Recorder>()) order.push_back(r->Label);
  EXPECT_EQ(order, (std::vector<std::string>{"s", "p", "q", "r"}));
}

} // namespace

// A frame holds at most eight physics steps; a longer one drops the rest, and physics falls
// behind the game's clock. The debug log says so the first time.
TEST_F(Lifecycle, ALongFrameDropsThePhysicsBacklogAndSaysSoOnce) {
  struct Row {
    float frameTime;
    double fixedTimeAfterThree; // seconds of physics after three frames
    size_t lines;               // debug lines on the "time" channel
  };
  // With steps of 0.02 s, three frames of 1/60 s make 0.05 s, which holds two whole steps: 0.04.
  // Frames of 0.1 s take five steps each, 0.3 in all. Frames of 0.5 s stop at eight steps, 0.16 s
  // each, so 0.48 in all.
  for (const Row& r : {Row{1.0f / 60, 0.04, 0}, Row{0.1f, 0.3, 0}, Row{0.5f, 3 * 8 * 0.02, 1}}) {
    SCOPED_TRACE(r.frameTime);
    // The frame time is a start option, so each row needs a new engine, whose physics time also
    // counts from zero.
    StopEngine();
    testing_support::EngineOptions o;
    o.frameTime = r.frameTime;
    StartEngine(o);
    Step(3);
    EXPECT_NEAR(engine->clock.fixedTime, r.fixedTimeAfterThree, 1e-6);
    const std::vector<std::string> lines = log->ChannelLines("time");
    // All three 0.5 s frames drop time, yet one line is expected. Stopping here on a mismatch also
    // protects the read of lines[0] below.
    ASSERT_EQ(lines.size(), r.lines);
    if (r.lines) {
      // Searching backwards from position 0 matches only at the start of the line. The dropped
      // time is 0.5 - 8 * 0.02 = 0.34 s.
      EXPECT_EQ(lines[0].rfind("a frame of 0.5 s left more physics than 8 steps of 0.02 s: 0.34 s dropped", 0), 0u)
          << lines[0];
    }
  }
}
