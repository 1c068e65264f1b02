// The frame loop's lists follow the hierarchy across changes, and objects whose components take
// no per-step calls change nothing in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/engine/core/TestComponents.hpp"

using namespace eng;
using core_tests::Calls;
using core_tests::Recorder;

namespace {

// Fixture for the order of per-step calls. Recorder components write to the log shared through
// Calls(), and tests compare that log with the order they expect.
class Dispatch : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    // The scenes name Recorder as a type, so it has to be registered before one is loaded.
    core_tests::RegisterTestTypes();
    EngineFixture::SetUp();
  }
  // This frame's per-step calls, in order.
  std::vector<std::string> StepCalls() {
    // The log is shared and keeps growing, so it is emptied first. Other entries, such as starts,
    // are filtered out to leave exact lists to compare.
    Calls().clear();
    Step();
    std::vector<std::string> out;
    std::copy_if(Calls().begin(), Calls().end(), std::back_inserter(out),
                 [](const std::string& c) { return c.ends_with(":frame") || c.ends_with(":late"); });
    return out;
  }
};

TEST_F(Dispatch, OrderFollowsTheHierarchyAndStepLessObjectsCostNoRebuild) {
  LoadScene("s", R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "Label": "a"}]},
    {"name": "W", "components": [{"type": "Recorder", "Label": "w"}]},
    {"name": "B", "components": [{"type": "Recorder", "Label": "b"}]}]})");
  Step();
  using V = std::vector<std::string>;
  // The frame calls of all objects come before the first late call, and each group runs in
  // hierarchy order.
  const V plain{"a:frame", "w:frame", "b:frame", "a:late", "w:late", "b:late"};
  EXPECT_EQ(StepCalls(), plain);

  // Objects made, switched off, parented, moved and switched on, as a wall lays its capsules.
  GameObject& w = *FindGameObject("W");
  // Taken after loading has settled, so that the comparison below covers only the changes made in
  // between.
  const int64_t updates = engine->dispatchUpdates();
  std::vector<Ref<GameObject>> laid;
  for (int i = 0; i < 50; ++i) {
    Ref<GameObject> g = GameObject::Create("C");
    g->SetLayer(3);
    g->SetActive(false);
    g->transform().SetParent(&w.transform(), true);
    g->transform().SetLocalPosition({static_cast<float>(i), 0, 0});
    g->SetActive(true);
    laid.push_back(g);
  }
  EXPECT_EQ(StepCalls(), plain);
  Object::Destroy(laid[3]);
  EXPECT_EQ(StepCalls(), plain);
  EXPECT_EQ(StepCalls(), plain);
  // Fifty objects made and one destroyed, none with a component that steps: the counter must not
  // have moved.
  EXPECT_EQ(engine->dispatchUpdates(), updates);

  // A recorder on the last of them runs after W's and before B's; switched off, it is skipped;
  // moved under A, it runs right after A's.
  Ref<Recorder> k = laid.back()->AddComponent<Recorder>();
  // The label is set before the component's first frame, so its calls are logged under k.
  k->Label = "k";
  Step();
  EXPECT_EQ(StepCalls(), (V{"a:frame", "w:frame", "k:frame", "b:frame", "a:late", "w:late", "k:late", "b:late"}));
  laid.back()->SetActive(false);
  EXPECT_EQ(StepCalls(), plain);
  laid.back()->SetActive(true);
  laid.back()->transform().SetParent(&FindGameObject("A")->transform(), true);
  EXPECT_EQ(StepCalls(), (V{"a:frame", "k:frame", "w:frame", "b:frame", "a:late", "k:late", "w:late", "b:late"}));
  Object::Destroy(k);
  Step();
  EXPECT_EQ(StepCalls(), plain);
}

} // namespace

// ---- the lists kept change by change, against a walk of the whole tree ---------------------

namespace {

// These types differ in which step methods they override, and so in which lists they belong to.
// The bodies are empty because the tests look at list membership, not at what a call does.
class StepAll : public Component {
protected:
  void OnFixedStep() override {}
  void OnFrame() override {}
  void OnLateFrame() override {}
};
class StepFixed : public Component {
protected:
  void OnFixedStep() override {}
};
class StepLate : public Component {
protected:
  void OnLateFrame() override {}
};
class Idle : public Component {}; // offered every step once, then dropped from each list
class NoSteps : public Component {
protected:
  // The exact type check keeps a derived class from inheriting the promise: a subclass may add
  // step methods, and declaring none for it would leave them uncalled.
  bool declaresNoPerStepCalls() const override { return typeid(*this) == typeid(NoSteps); }
};

// Changes the tree from inside the walk: what it does shows in the lists from the next walk on.
class Mutator : public Component {
public:
  // Shared by all Mutators. Each one runs it twice a frame, and while it is empty they do nothing.
  static inline std::function<void()> act;

protected:
  void OnFrame() override {
    if (act) act();
  }
  void OnLateFrame() override {
    if (act) act();
  }
};

// Makes random changes to the object tree from a seed, so that a failing sequence can be repeated.
// It holds a Ref to each object it knows, and drops the dead ones whenever it is asked for the
// list.
class Churn {
public:
  explicit Churn(uint32_t seed) : rng_(seed) {}

  // Gives 0 to n - 1, so n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Coin() { return Pick(2) == 0; }

  // The live objects, oldest first (dead ones dropped).
  std::vector<Ref<GameObject>>& Objects() {
    // Objects also die without being picked, for example when their scene is unloaded, so the list
    // is purged at each use.
    std::erase_if(objects_, [](const Ref<GameObject>& g) { return !g.isAlive(); });
    return objects_;
  }
  GameObject* Any() {
    auto& v = Objects();
    return v.empty() ? nullptr : v[static_cast<size_t>(Pick(static_cast<int>(v.size())))].Get();
  }
  void Keep(const Ref<GameObject>& g) {
    // Children are taken in along with g, so that later changes can pick them directly.
    g->Walk([&](GameObject& x) { objects_.emplace_back(&x); });
  }

  void AddComponent(GameObject& g) {
    switch (Pick(7)) {
    case 0:
      g.AddComponent<StepAll>();
      break;
    case 1:
      g.AddComponent<StepFixed>();
      break;
    case 2:
      g.AddComponent<StepLate>();
      break;
    case 3:
      g.AddComponent<Idle>();
      break;
    case 4:
      g.AddComponent<NoSteps>();
      break;
    case 5:
      g.AddComponent<Recorder>();
      break;
    default:
      g.AddComponent<Mutator>();
      break;
    }
  }

  // One change that is allowed while the frame loop walks its lists.
  void WalkSafeChange() {
    GameObject* g = Any();
    // With nothing alive the choice falls to 0, which makes a new object; the other cases can
    // therefore use g unchecked.
    switch (g ? Pick(6) : 0) {
    case 0: {
      Ref<GameObject> n = GameObject::Create("n");
      if (Coin()) AddComponent(*n);
      Keep(n);
      break;
    }
    case 1:
      AddComponent(*g);
      break;
    case 2:
      g->SetActive(!g->activeSelf());
      break;
    case 3: {
      GameObject* p = Any();
      // Putting an object under its own descendant would close a loop in the tree, so such a pick
      // is left out.
      if (p && !p->transform().IsChildOf(g->transform()))
        g->transform().SetParent(Coin() ? &p->transform() : nullptr, Coin());
      break;
    }
    case 4: {
      auto& cs = g->components();
      cs[static_cast<size_t>(Pick(static_cast<int>(cs.size())))]->SetEnabled(Coin());
      break;
    }
    default:
      // Here the plain Destroy is used; DestroyImmediate is kept for Change, which runs between
      // walks.
      Object::Destroy(Ref<GameObject>(g));
      break;
    }
  }

  // Any change, between walks.
  void Change(Engine& e) {
    GameObject* g = Any();
    // Cases 7 and 8 both reach the default, so two changes in nine are walk-safe ones. Any may
    // return null, which is why the cases that use g test it first.
    switch (Pick(9)) {
    case 0:
      if (g) Object::DestroyImmediate(Ref<GameObject>(g));
      break;
    case 1:
      if (g && g->components().size() > 1) {
        auto& cs = g->components();
        // The first component is never removed. With three components, Pick(2) gives 0 or 1, so
        // index 1 or 2 is destroyed.
        Object::DestroyImmediate(
            Ref<Component>(cs[1 + static_cast<size_t>(Pick(static_cast<int>(cs.size()) - 1))].get()));
      }
      break;
    case 2:
      if (g) GameObject::DontDestroyOnLoad(*g);
      break;
    case 3:
      if (g) Keep(Instantiate(Ref<GameObject>(g)));
      break;
    case 4: {
      // A scene of its own objects, loaded beside the others.
      const std::string name = "extra" + std::to_string(scenes_++);
      e.AddInlineScene(name, R"({"objects": [
        {"name": "x", "components": [{"type": "Recorder"}], "children": [
          {"name": "y", "active": false, "components": [{"type": "Recorder"}]}, {"name": "z"}]},
        {"name": "w", "components": [{"type": "Recorder"}]}]})");
      SceneManager::LoadScene(name, LoadSceneMode::Additive);
      for (auto& r : SceneManager::GetSceneByName(name).rootGameObjects()) Keep(r);
      break;
    }
    case 5:
      // An unload is not tried while a single scene is loaded.
      if (SceneManager::sceneCount() > 1) {
        Scene s = SceneManager::GetSceneAt(Pick(SceneManager::sceneCount()));
        if (Coin())
          SceneManager::SetActiveScene(s);
        else
          SceneManager::UnloadSceneAsync(s);
      }
      break;
    case 6:
      // Runs a real frame, in which Mutators change the tree while the lists are being walked.
      e.Step();
      break;
    default:
      WalkSafeChange();
      break;
    }
  }

private:
  std::mt19937 rng_;
  std::vector<Ref<GameObject>> objects_;
  int scenes_ = 0;
};

class DispatchChurn : public Dispatch {
protected:
  void SetUp() override {
    TypeRegistry::Get().Add<StepAll>("DispatchStepAll");
    TypeRegistry::Get().Add<StepFixed>("DispatchStepFixed");
    TypeRegistry::Get().Add<StepLate>("DispatchStepLate");
    TypeRegistry::Get().Add<Idle>("DispatchIdle");
    TypeRegistry::Get().Add<NoSteps>("DispatchNoSteps");
    TypeRegistry::Get().Add<Mutator>("DispatchMutator");
    Dispatch::SetUp();
  }
  void TearDown() override {
    // The function refers to a local of the test. A failed ASSERT leaves the test before its own
    // reset, so it is cleared here too, ahead of the engine's teardown.
    Mutator::act = nullptr;
    Dispatch::TearDown();
  }
  // Names the components of a list, for a readable failure.
  static std::string Describe(const std::vector<Component*>& list) {
    std::string s;
    for (Component* c : list) s += c->gameObject().name() + "." + c->TypeName() + " ";
    return s;
  }
};

// Makes 1000 random changes for each of six seeds. After each one, the lists the engine has kept
// up to date must equal, in content and order, those gathered by a fresh walk of the tree.
TEST_F(DispatchChurn, KeptListsMatchAFullWalkAfterRandomChanges) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    LoadScene("s", R"({"objects": [{"name": "a", "components": [{"type": "Recorder"}], "children": [
      {"name": "b", "components": [{"type": "Recorder"}]}]}, {"name": "c"}]})");
    Churn churn(seed);
    for (auto& r : SceneManager::activeScene().rootGameObjects()) churn.Keep(r);
    Mutator::act = [&] {
      // A Mutator's call changes something one time in three. The draw comes from the same
      // generator as the outer changes, so the seed covers both.
      if (churn.Pick(3) == 0) churn.WalkSafeChange();
    };
    for (int op = 0; op < 1000; ++op) {
      churn.Change(*engine);
      auto kept = EngineInternal::DispatchLists(*engine, false);
      auto walked = EngineInternal::DispatchLists(*engine, true);
      for (size_t p = 0; p < kept.size(); ++p)
        ASSERT_EQ(kept[p], walked[p]) << "seed " << seed << ", change " << op << ", list " << p
                                      << "\n  kept:   " << Describe(kept[p]) << "\n  walked: " << Describe(walked[p]);
    }
    Mutator::act = nullptr;
  }
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log->errorLines().empty()) << log->errorLines().front();
}

// Loads a scene at once from inside the walk, unloading the one it is in.
class Loader : public Component {
protected:
  void OnFrame() override { SceneManager::LoadScene("next"); }
};

TEST_F(Dispatch, AWalkSkipsComponentsDestroyedUnderIt) {
  // Registered before the scene that names DispatchLoader is loaded.
  TypeRegistry::Get().Add<Loader>("DispatchLoader");
  AddScene("next", R"({"objects": [{"name": "N", "components": [{"type": "Recorder", "Label": "n"}]}]})");
  LoadScene("s", R"({"objects": [{"name": "L", "components": [{"type": "DispatchLoader"}]},
    {"name": "B", "components": [{"type": "Recorder", "Label": "b"}]}]})");
  // In the first frame both start; L's call then takes B away before B's turn.
  Calls().clear();
  Step();
  // B did start, so the missing frame call below comes from its destruction and not from its never
  // having been set up.
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "b:start"), 1);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "b:frame"), 0);
  // By the next frame the new scene's recorder is the only one left.
  EXPECT_EQ(StepCalls(), (std::vector<std::string>{"n:frame", "n:late"}));
}

// Runs a row of changes in a scene of 500 stepping objects and checks how far each one moves the
// update counter. The expected figures depend on the components touched, not on the 500.
TEST_F(Dispatch, ChangesCostWhatTheyTouchNotTheSizeOfTheScene) {
  std::string objects;
  for (int i = 0; i < 500; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "o", "components": [{"type": "Recorder"}]})";
  LoadScene("s", R"({"objects": [)" + objects + "]}");
  Step(5); // the recorders leave the fixed-step list
  struct Case {
    const char* what;
    std::function<void()> change;
    int64_t updates;
  };
  // The cases share this object and build on one another, so their order matters.
  Ref<GameObject> g;
  // StepAll overrides three step methods yet counts as 1, so the figures go by component and not
  // by list. With its two children g holds three such components, which gives 3 for moving it or
  // switching it off.
  const std::vector<Case> cases{
      {"an object with a stepping component", [&] { (g = GameObject::Create("g"))->AddComponent<StepAll>(); }, 1},
      {"two stepping children under it",
       [&] {
         for (int i = 0; i < 2; ++i)
           GameObject::Create("k")->AddComponent<StepAll>()->transform().SetParent(&g->transform(), true);
       },
       2},
      {"the three moved under the first object",
       [&] { g->transform().SetParent(&engine->FindGameObject("o")->transform(), true); }, 3},
      {"switched off", [&] { g->SetActive(false); }, 3},
      {"switched on and off again before a walk", [&] { g->SetActive(true), g->SetActive(false); }, 0},
      {"a component disabled", [&] { engine->FindGameObject("o")->GetComponent<Recorder>()->SetEnabled(false); }, 0},
      {"a step-less object", [&] { GameObject::Create("plain"); }, 0},
      {"destroyed while off", [&] { Object::DestroyImmediate(g); }, 0},
  };
  for (const Case& c : cases) {
    const int64_t before = engine->dispatchUpdates();
    c.change();
    // The frame takes in what is pending. Switching on and off again before it leaves nothing to
    // update, hence 0 for that case.
    Step();
    EXPECT_EQ(engine->dispatchUpdates() - before, c.updates) << c.what;
  }
}

} // namespace
