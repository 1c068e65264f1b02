// The frame loop's lists follow the hierarchy across changes, and objects whose components take
// no per-step calls change nothing in them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/engine/core/TestComponents.hpp"

using namespace eng;
using core_tests::Calls;
using core_tests::Recorder;

namespace {

class Dispatch : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    core_tests::RegisterTestTypes();
    EngineFixture::SetUp();
  }
  // This frame's per-step calls, in order.
  std::vector<std::string> StepCalls() {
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
  const V plain{"a:frame", "w:frame", "b:frame", "a:late", "w:late", "b:late"};
  EXPECT_EQ(StepCalls(), plain);

  // Objects made, switched off, parented, moved and switched on, as a wall lays its capsules.
  GameObject& w = *FindGameObject("W");
  const int64_t rebuilds = engine->dispatchRebuilds();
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
  EXPECT_EQ(engine->dispatchRebuilds(), rebuilds);

  // A recorder on the last of them runs after W's and before B's; switched off, it is skipped;
  // moved under A, it runs right after A's.
  Ref<Recorder> k = laid.back()->AddComponent<Recorder>();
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
