// The wall budget: the accepted stroke never passes it, a stage without one draws as before, and
// the finger's lift still ends the drawing.
#include <gtest/gtest.h>

#include <random>

#include "engine/input/EventSystem.hpp"
#include "engine/ui/UiTypes.hpp"
#include "game/wall/WallBudget.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/game/wall/WallTestSupport.hpp"

using namespace eng;

namespace {

// A camera looking straight down at the drawing surface, the spline, the wall manager, and (when
// `budget` is above zero) a WallBudget object as a stage scene would hold it.
std::string StageWithBudget(float budget) {
  // The text stays open inside the objects array. The return below closes it, so a budget object
  // can still be appended.
  std::string s = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 30, 0], "rotation": [90, 0, 0],
   "components": [{"type": "Camera"}, {"type": "PhysicsRaycaster", "EventMask": 8192}]},
  {"name": "Surface", "layer": "DrawSurface", "components": [{"type": "PlaneCollider", "size": [100, 100]}, {"type": "MouseCheck"}]},
  {"name": "Sprine", "components": [{"type": "Spline", "Nodes": [{"position": [0, 0, 20]}, {"position": [5, 0, 20]}]}]},
  {"name": "WallManager", "components": [{"type": "WallManager", "Sprine": {"ref": "Sprine"},
     "WallTemplate": {"template": "Wall"}, "MinInterval": 1}]})";
  if (budget > 0)
    s += R"(, {"name": "WallBudget", "components": [{"type": "WallBudget", "MaxLength": )" + std::to_string(budget) +
         "}]}";
  return s + "]}";
}

// Adds the straight distances between neighbours, so an empty or one-point path measures 0. This
// is not the spline's own curve length, which is checked separately.
float PathLength(const std::vector<SplineNodePtr>& path) {
  float sum = 0;
  for (size_t i = 1; i < path.size(); ++i) sum += glm::length(path[i]->position() - path[i - 1]->position());
  return sum;
}

class BudgetTest : public wall_test::WallFixture {
protected:
  void Open(float budget, const std::string& extra = "") {
    AddTemplate("Wall", R"({"objects": [{"name": "Wall", "id": "w", "components": [
      {"type": "MeshFilter"}, {"type": "MeshRenderer"}, {"type": "MeshBenderCustom"},
      {"type": "WallMesh", "MeshBender": {"ref": "w"}, "SourceMesh": {"asset": "builtin:cube"}}]}]})");
    std::string scene = StageWithBudget(budget);
    // The scene text ends in "]}", so two characters before its end is still inside the objects
    // array, and the extra object becomes the array's last entry.
    if (!extra.empty()) scene.insert(scene.size() - 2, ", " + extra);
    LoadScene("stage", scene);
    // The template's text names no material, so one is set on the loaded template before a
    // stroke's second point can make a wall from it.
    Assets::LoadTemplate("Wall")->root().GetComponent<WallMesh>()->Material = Assets::Create<Material>("WallMaterial");
    manager = FindGameObject("WallManager")->GetComponent<WallManager>();
    AddTo(manager->OnEndDrawAsObservable().Subscribe([this](const bool& v) { endDraw.push_back(v); }), *manager);
  }
  Ref<WallManager> manager;
  // Open does not empty this. Only the lift test reads it, and that test opens the stage once.
  std::vector<bool> endDraw;
};

// Strokes as the finger gives them: even steps, a wobble with uneven steps, and one with a jump.
std::vector<Vector3> Straight() {
  std::vector<Vector3> s;
  for (int i = 0; i < 20; ++i) s.push_back({static_cast<float>(i), 0, 0});
  return s;
}
// The generator is seeded afresh on each call, so two calls in one build give the same stroke. The
// distributions' output may differ between standard libraries, so the tests compute what they
// expect instead of naming a count.
std::vector<Vector3> Wobbly() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> step(0.2f, 1.9f), turn(-1, 1);
  std::vector<Vector3> s{{0, 0, 0}};
  for (int i = 0; i < 60; ++i) s.push_back(s.back() + Vector3(step(rng), 0, turn(rng)));
  return s;
}
// The point at x 3 lies about 1.005 from the one at x 2, clear of the stage's MinInterval of 1, so
// it cannot be dropped as too close; only the budget can refuse it.
std::vector<Vector3> WithAJump() { return {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {4.2f, 0, 0}, {3, 0, 0.1f}, {3.5f, 0, 1}}; }

} // namespace

TEST_F(BudgetTest, TheAcceptedStrokeNeverPassesTheBudgetAndStopsAtIt) {
  struct Case {
    const char* name;
    std::vector<Vector3> stroke;
    float budget;
    size_t accepted; // 0: check only the invariant
  };
  const Case cases[] = {
      {"straight, budget between points", Straight(), 5.5f, 6},
      {"straight, budget on a point", Straight(), 5.0f, 6},
      {"wobbly", Wobbly(), 12.0f, 0},
      // 0, 1, 2 fit in 3.5; 4.2 would pass it, and 3 (which alone would fit) comes after it.
      {"jump", WithAJump(), 3.5f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reopening the stage gives each case a manager with an empty path and a budget with nothing
    // used.
    Open(c.budget);
    Ref<WallBudget> budget = WallBudget::Current();
    ASSERT_TRUE(budget.isAlive());
    for (const Vector3& p : c.stroke) {
      const size_t before = manager->PointerPathes.size();
      // Read before the point is offered. Read afterwards, it would also hold against the very
      // point that filled the budget, which may rightly have been accepted.
      const bool wasFull = budget->full();
      manager->AddPath(p);
      if (wasFull) {
        EXPECT_EQ(manager->PointerPathes.size(), before) << "a full stroke took another point";
      }
      EXPECT_LE(PathLength(manager->PointerPathes), c.budget + 1e-4f);
    }
    EXPECT_TRUE(budget->full());
    EXPECT_NEAR(budget->used(), PathLength(manager->PointerPathes), 1e-4f);
    EXPECT_NEAR(budget->left(), c.budget - budget->used(), 1e-4f);
    if (c.accepted) {
      EXPECT_EQ(manager->PointerPathes.size(), c.accepted);
    }
    ASSERT_TRUE(manager->WallMesh.isAlive());
    // The spline measures its own curve rather than the chords between points, so it gets a wider
    // tolerance than the sums above.
    EXPECT_LE(manager->Sprine->length(), c.budget + 0.01f);
  }
}

TEST_F(BudgetTest, WithoutABudgetEveryPointIsTakenAsBefore) {
  // Zero stands for a stage with no budget object, -1 for a stage whose budget object has a
  // negative MaxLength.
  for (float none : {0.0f, -1.0f}) {
    Open(0);
    if (none < 0) GameObject::Create("Budget")->AddComponent<WallBudget>()->MaxLength = none; // no limit either
    EXPECT_TRUE(WallBudget::Current().isNull());
    for (const Vector3& p : Wobbly()) manager->AddPath(p);
    size_t expected = 1; // the wall manager's own thinning, by MinInterval alone
    std::vector<Vector3> w = Wobbly();
    Vector3 last = w[0];
    // Distance is taken from the last accepted point, not from the previous one, so short steps
    // add up: of points at x 0, 0.6 and 1.2, the middle one is dropped and the last is taken.
    for (size_t i = 1; i < w.size(); ++i)
      if (glm::length(w[i] - last) >= 1) last = w[i], ++expected;
    EXPECT_EQ(manager->PointerPathes.size(), expected);
  }
}

TEST_F(BudgetTest, TheLiftEndsAFullStrokeAndTheNextStrokeStartsAfresh) {
  Open(4.5f);
  std::vector<Vector3> stroke;
  for (int i = 0; i <= 10; ++i) stroke.push_back({-5 + 1.5f * static_cast<float>(i), 0, 0});
  auto& input = ScriptedPointerInput::Get();
  // StrokeWorld scripts the touches and returns the frame of the lift. The manager sees them only
  // as Step runs those frames, and two more let the lift be handled.
  Step(input.StrokeWorld(0, stroke) + 2);
  EXPECT_EQ(endDraw, (std::vector<bool>{false, true})) << "the lift ends the drawing";
  EXPECT_EQ(manager->PointerPathes.size(), 4u); // 0, 1.5, 3, 4.5 of the 4.5 allowed
  ASSERT_TRUE(manager->WallMesh.isAlive());

  // After the stage is cleared a new stroke has the whole budget again.
  manager->ClearStage();
  // These points measure 4, within the 4.5 allowed. They would not all fit if anything over 0.5 of
  // the first stroke still counted.
  Step(input.StrokeWorld(0, {{0, 0, 5}, {2, 0, 5}, {4, 0, 5}}) + 2);
  EXPECT_EQ(manager->PointerPathes.size(), 3u);
  EXPECT_NEAR(WallBudget::Current()->used(), 4, 1e-3f);
}

TEST_F(BudgetTest, TheMeterShowsWhatIsLeftAndHidesWithoutABudget) {
  RegisterUiTypes();
  const char* meter = R"({"name": "Meter", "components": [{"type": "WallBudgetMeter", "Bar": {"ref": "bar"},
      "Fill": {"ref": "fill"}, "Label": {"ref": "label"}}], "children": [
    {"name": "Bar", "id": "bar", "components": [{"type": "RectTransform"}], "children": [
      {"name": "Fill", "id": "fill", "components": [{"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 1]}]},
      {"name": "Label", "id": "label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})";
  Open(8, meter);
  Ref<WallBudgetMeter> m = FindGameObject("Meter")->GetComponent<WallBudgetMeter>();
  // A single point has no length, so the whole 8 is still left and the fill is 1.
  manager->AddPath({0, 0, 0});
  Step();
  EXPECT_TRUE(m->Bar->activeSelf());
  EXPECT_FLOAT_EQ(m->Fill->anchorMax().x, 1);
  EXPECT_EQ(m->Label->text(), "Wall 8.0");
  // Accepts itself records the new length, though the point never joins PointerPathes: 6 of 8 used
  // leaves 2, a fill of 2 / 8 = 0.25.
  WallBudget::Current()->Accepts(manager->PointerPathes, {6, 0, 0}); // as the manager would ask
  Step();
  EXPECT_FLOAT_EQ(m->Fill->anchorMax().x, 0.25f);
  EXPECT_EQ(m->Label->text(), "Wall 2.0");
  // The budget's object goes away during a frame, so a second step gives the meter a frame without
  // a budget. It hides its Bar, and the meter component stays readable.
  Object::Destroy(WallBudget::Current()->gameObjectRef());
  Step(2);
  EXPECT_FALSE(m->Bar->activeSelf());
}

TEST_F(BudgetTest, TheStagesBudgetFollowsItsObjectAndTheFirstStageWhileTwoAreLoaded) {
  Open(8);
  Ref<WallBudget> first = WallBudget::Current();
  ASSERT_TRUE(first.isAlive());
  first->gameObject().SetActive(false);
  EXPECT_TRUE(WallBudget::Current().isNull()) << "a switched-off budget limits nothing";
  first->gameObject().SetActive(true);
  // Compares the objects themselves: switching back on must restore the same budget, not merely
  // one with an equal limit.
  EXPECT_EQ(WallBudget::Current().Get(), first.Get());

  // The next stage comes in beside this one: its budget counts only once this one has gone.
  AddScene("next", R"({"objects": [{"name": "Next", "components": [{"type": "WallBudget", "MaxLength": 3}]}]})");
  SceneManager::LoadScene("next", LoadSceneMode::Additive);
  EXPECT_EQ(WallBudget::Current().Get(), first.Get());
  Object::Destroy(first->gameObjectRef());
  Step();
  ASSERT_TRUE(WallBudget::Current().isAlive());
  // The limit tells the two apart: 8 belonged to the destroyed budget, 3 to the one from the added
  // scene.
  EXPECT_FLOAT_EQ(WallBudget::Current()->MaxLength, 3);
}
