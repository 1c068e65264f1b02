// The layout rules, over every stage of the build list (generated or written by hand), and the
// faults they catch.
#include "tests/game/StageLayout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Runner.hpp"
#include "tests/common/StageKit.hpp"

using namespace eng;
using namespace stage_layout;

namespace {

// Each line gets a line break and an indent in front of it, so the list starts below the gtest
// message it is appended to. An empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += "\n  " + l;
  return out;
}

class StageLayoutTest : public testing_support::EngineFixture, public testing::WithParamInterface<int> {
protected:
  // The game's types are registered first because ReadLayout and ReadRules load scenes into the
  // running engine and need those types known.
  void SetUp() override {
    app::RegisterAllTypes();
    EngineFixture::SetUp();
  }
};

TEST_P(StageLayoutTest, KeepsTheRules) {
  // A stage is judged together with the one played before it, since that stage's targets, blocks
  // and wall are still standing while this one loads. ReadLayout replaces the loaded scene, so
  // both stages are held as Layout values and compared only after all loading is done.
  const int n = GetParam();
  const std::vector<int> stages = testing_support::StagesInBuildList();
  try {
    std::optional<Layout> previous;
    // Only a stage with number n - 1 in the build list counts as the previous one. The first
    // stage, or one after a gap in the numbers, leaves the optional empty and Check gets null.
    if (std::find(stages.begin(), stages.end(), n - 1) != stages.end()) previous = ReadLayout(n - 1);
    Layout stage = ReadLayout(n);
    // The stage number matters here: the camera is fitted to this stage's board, so the view rules
    // need a matrix of their own for each stage.
    Rules rules = ReadRules(n);
    std::vector<std::string> faults = Check(rules, stage, previous ? &*previous : nullptr);
    EXPECT_TRUE(faults.empty()) << Lines(faults);
  } catch (const std::exception& e) {
    // An exception from reading becomes a failure that names the stage, and the other stages still
    // run as tests of their own.
    ADD_FAILURE() << "stage" << n << " could not be read: " << e.what();
  }
}

// One test per number in the build list, so a new stage is covered as soon as it is listed. The
// generator names the test for value 7 "stage7".
INSTANTIATE_TEST_SUITE_P(Stages, StageLayoutTest, testing::ValuesIn(testing_support::StagesInBuildList()),
                         [](const auto& info) { return "stage" + std::to_string(info.param); });

// A view of x -7..7 and z -11..13 on the ground, a board of x -6..6, z -10..12, and a stage that
// keeps every rule; each case breaks one.
Rules TestRules() {
  Rules r;
  r.file = "scenes/MainScene.json";
  r.device = "test-screen";
  // Starting from zeros, clip z is 0 and w is 1 for every point, and height has no effect on the
  // view. The matrix is indexed by column, then row, so [3][1] is the constant part of clip y: y =
  // (z - 1) / 12, which gives 1 at z 13 and -1 at z -11.
  r.viewProjection = Matrix4x4(0);
  r.viewProjection[0][0] = 1.0f / 7;  // clip x from world x
  r.viewProjection[2][1] = 1.0f / 12; // clip y from world z
  r.viewProjection[3][1] = -1.0f / 12;
  r.viewProjection[3][3] = 1;
  return r;
}

// The values leave room around every rule, so that a case can break one without touching another.
// The view reaches one unit past the board on each side, which lets an object be off the board and
// still in view.
Layout GoodStage() {
  Layout s;
  s.file = "scenes/stage2.json";
  s.solutionFile = "scenes/stage2.solution.json";
  s.grounds = {{"Ground", -6, 6, -10, 12}};
  // After the position come the radius, the agent flag, speed, minMove and the mesh flag. Speed 8
  // covers about 0.133 in a frame of 1/60 s, above the minMove of 0.1.
  s.walkers = {{"Walker1", {0, 0, -6}, 0.5f, true, 8, 0.1f, true}};
  s.targets = {{"Vase1", -0.6f, 0.6f, 6.4f, 7.6f}};
  s.blocks = {{"Block1", 2, 5, 2, 3}};
  for (int i = -4; i <= 4; ++i) s.solution.emplace_back(i, 0, 0); // exactly MinInterval apart
  return s;
}

// The old vase and the old block both lie level with the new walker's z of -6, to its right and to
// its left, so the cases reach either one by changing x alone. There is no walker here, yet the
// "good" case expects no fault: only what this stage leaves standing counts.
Layout PreviousStage() {
  Layout s;
  s.file = "scenes/stage1.json";
  s.grounds = {{"Ground", -6, 6, -10, 12}};
  s.targets = {{"Vase1", 3.4f, 4.6f, -6.6f, -5.4f}};
  s.blocks = {{"Block1", -5, -3, -7, -5}};
  s.solution = {{-2, 0, 8}, {2, 0, 8}};
  return s;
}

// The function changes fresh copies of the two stages. The fault text is a part of the expected
// line, so a case may leave out the file name or the ending.
struct RuleCase {
  const char* name;
  std::function<void(Layout& stage, Layout& previous)> breakIt;
  const char* fault; // "" for none
};

TEST(StageLayoutRules, EachFaultNamesTheFileTheObjectAndTheRule) {
  const Rules rules = TestRules();
  const RuleCase cases[] = {
      {"good", [](Layout&, Layout&) {}, ""},
      {"no ground", [](Layout& s, Layout&) { s.grounds.clear(); },
       "scenes/stage2.json: no ground: the board is the colliders of the objects tagged \"Ground\""},
      {"no walker", [](Layout& s, Layout&) { s.walkers.clear(); }, "scenes/stage2.json: no walker"},
      {"no target", [](Layout& s, Layout&) { s.targets.clear(); }, "scenes/stage2.json: no target"},
      {"walker over the edge",
       [](Layout& s, Layout&) {
         // The footprint counts, not the centre: 5.7 + 0.5 = 6.2 is past the board's edge at 6 but
         // inside the view's at 7, so only the board rule fails.
         s.walkers[0].position = {5.7f, 0, -6};
       },
       "scenes/stage2.json: object 'Walker1': walker off the board: it stands at (5.7, 0, -6) with radius 0.5, the "
       "ground is x -6..6, z -10..12"},
      {"walker off the mesh", [](Layout& s, Layout&) { s.walkers[0].onNavMesh = false; },
       "object 'Walker1': walker off the navigation mesh"},
      {"walker at exactly MinMove a frame", [](Layout& s, Layout&) { s.walkers[0].speed = 6; },
       "object 'Walker1': walker too slow: speed 6 must be above MinMove 0.1 x 60 frames/s = 6"},
      {"walker with a smaller MinMove may be slower",
       [](Layout& s, Layout&) { s.walkers[0].speed = 4, s.walkers[0].minMove = 0.05f; }, ""},
      {"walker without an agent", [](Layout& s, Layout&) { s.walkers[0].hasAgent = false; },
       "object 'Walker1': walker without a NavMeshAgent"},
      {"walker out of view",
       [](Layout& s, Layout&) {
         // The ground is widened to 9 to keep the walker on the board. Its centre at 6.8 is inside
         // the view, but its edge at 7.3 is past the limit of 7.
         s.grounds[0].maxX = 9, s.walkers[0].position = {6.8f, 0, -6};
       },
       "object 'Walker1': walker at (6.8, 0, -6) out of the camera's view (scenes/MainScene.json, on test-screen)"},
      {"target over the edge", [](Layout& s, Layout&) { s.targets[0].maxZ = 12.5f; },
       "object 'Vase1': target off the board: it covers x -0.6..0.6, z 6.4..12.5"},
      {"target out of view", [](Layout& s, Layout&) { s.grounds[0].maxX = 9, s.targets[0].maxX = 7.5f; },
       "object 'Vase1': target at x -0.6..7.5, z 6.4..7.6 out of the camera's view"},
      {"solution unreadable",
       [](Layout& s, Layout&) { s.solutionError = "scenes/stage2.solution.json: not valid JSON"; },
       "scenes/stage2.solution.json: not valid JSON"},
      {"a tap for a solution", [](Layout& s, Layout&) { s.solution.resize(1); },
       "scenes/stage2.solution.json: a solution needs two points or more (a tap is its first point)"},
      {"solution denser than MinInterval", [](Layout& s, Layout&) { s.solution[1].x = -3.5f; },
       "scenes/stage2.solution.json: point 2 (-3.5, 0, 0): 0.5 from the point before, less than the wall manager's "
       "MinInterval 1 (scenes/MainScene.json): the game drops it"},
      {"solution in screen points", [](Layout& s, Layout&) { s.solution[3].y = 540; },
       "point 4 (-1, 540, 0): not on the ground (top at y 0); points are world points [x, y, z]"},
      {"solution off the board", [](Layout& s, Layout&) { s.solution.back().x = 6.5f; },
       "point 9 (6.5, 0, 0): off the board"},
      {"solution out of view", [](Layout& s, Layout&) { s.grounds[0].maxX = 9, s.solution.back().x = 7.5f; },
       "point 9 (7.5, 0, 0): out of the camera's view (scenes/MainScene.json, on test-screen), so it cannot be drawn"},
      {"start on the old target",
       [](Layout& s, Layout&) {
         // The centre lies inside the old vase's footprint, so the distance is 0 and the clearance
         // is 0 - 0.5 = -0.5.
         s.walkers[0].position = {4, 0, -6};
       },
       "object 'Walker1': walker starts against target 'Vase1' of scenes/stage1.json (clearance -0.5, needs 0.1)"},
      {"start just clear of the old target",
       [](Layout& s, Layout&) {
         // The walker's edge is at 3.25 and the vase begins at 3.4, which leaves 0.15.
         s.walkers[0].position = {2.75f, 0, -6};
       },
       ""},
      {"start at exactly the clearance",
       [](Layout& s, Layout&) {
         // Here the gap is 3.4 - 3.3 = 0.1: a clearance equal to the limit is enough.
         s.walkers[0].position = {2.8f, 0, -6};
       },
       ""},
      {"start beside the old block",
       [](Layout& s, Layout&) {
         // The walker's left edge is at -2.95 and the old block ends at -3, so 0.05 is left.
         s.walkers[0].position = {-2.45f, 0, -6};
       },
       "walker starts against block 'Block1' of scenes/stage1.json (clearance 0.05, needs 0.1)"},
      {"start under the old wall",
       [](Layout&, Layout& p) {
         // Both points are 3 units from the walker, but the line between them runs through its
         // centre. The wall counts along its whole length, not just at its points.
         p.solution = {{-3, 0, -6}, {3, 0, -6}};
       },
       "walker starts against the solution wall of scenes/stage1.json"},
      {"start under its own wall",
       [](Layout& s, Layout&) {
         // The wall's line is 0.8 from the walker's centre. Taking off the walker's radius and the
         // wall's, 0.5 each, gives -0.2.
         s.solution = {{-3, 0, -5.2f}, {3, 0, -5.2f}};
       },
       "walker starts against its own solution wall (clearance -0.2, needs 0.1): a restart loads this stage beside its "
       "old copy"},
      {"its own blocks are no transition fault",
       [](Layout& s, Layout&) {
         // The walker's edge at z 1.45 + 0.5 = 1.95 is only 0.05 from this stage's own block at z
         // 2. The clearance rule is not applied to a stage's own blocks, so this must pass.
         s.walkers[0].position = {3.5f, 0, 1.45f};
       },
       ""},
  };
  for (const RuleCase& c : cases) {
    // Both stages are built anew for each case, so no change carries over into the next one.
    Layout stage = GoodStage(), previous = PreviousStage();
    c.breakIt(stage, previous);
    std::vector<std::string> faults = Check(rules, stage, &previous);
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << c.name << Lines(faults);
      continue;
    }
    // Exactly one fault is required, which also shows that the change broke no other rule. It must
    // be an ASSERT because faults[0] is read next; a failure here ends the test before the
    // remaining cases.
    ASSERT_EQ(faults.size(), 1u) << c.name << Lines(faults);
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.name << "\n  " << faults[0];
  }
}

class StageLayoutRead : public testing_support::StageFixture {};

// What the rules read from a scene: the ground by its tag, walkers and targets by their
// components, every other collider above the ground as a block, and the navigation mesh.
TEST_F(StageLayoutRead, FindsGroundWalkersTargetsAndBlocksInAScene) {
  namespace kit = testing_support;
  // "Stuck" stands at the centre of the block's obstacle, which covers x 2.5..5.5 and z 1.5..2.5,
  // so its start must be read as off the navigation mesh while "W" is on it.
  AddScene("stage1", kit::Stage({kit::Ground(20), kit::Walker("W", {0, 0, -6}, 0.1f, 8),
                                 kit::Walker("Stuck", {4, 0, 2}, 0.1f, 8), kit::Target("Vase", {0, 0, 6}),
                                 R"({"name": "Block", "position": [4, 0, 2], "components": [
                              {"type": "BoxCollider", "center": [0, 1, 0], "size": [3, 2, 1]},
                              {"type": "NavMeshObstacle", "center": [0, 1, 0], "size": [3, 3, 1]}]})",
                                 // Edge keepers leave the physics world when the next stage's come
                                 // in: no block for it.
                                 R"({"name": "BoardEdges", "components": [{"type": "EdgeKeepers"}], "children": [
                              {"name": "EdgeLeft", "position": [-11, 0, 0], "components": [
                              {"type": "BoxCollider", "center": [0, 1.5, 0], "size": [2, 3, 24]}]}]})"}));
  Layout s = ReadLayout(1);
  EXPECT_EQ(s.file, "scenes/stage1.json");
  ASSERT_EQ(s.grounds.size(), 1u);
  EXPECT_FLOAT_EQ(s.grounds[0].minX, -10);
  EXPECT_FLOAT_EQ(s.grounds[0].maxZ, 10);
  EXPECT_NEAR(s.groundTop, 0, 1e-4);
  ASSERT_EQ(s.walkers.size(), 2u);
  for (auto& w : s.walkers) {
    EXPECT_NEAR(w.radius, 0.5f, 1e-3) << w.name;
    EXPECT_EQ(w.speed, 8) << w.name;
    EXPECT_EQ(w.onNavMesh, w.name == "W") << w.name;
  }
  ASSERT_EQ(s.targets.size(), 1u);
  EXPECT_NEAR(s.targets[0].minZ, 5.5f, 1e-3);
  ASSERT_EQ(s.blocks.size(), 1u);
  EXPECT_EQ(s.blocks[0].name, "Block");
  EXPECT_NEAR(s.blocks[0].minX, 2.5f, 1e-3);
  EXPECT_FALSE(s.solution.empty()) << "the stage's solution file is read too";
}

// The view is the camera as the game fits it to the stage's board on the narrowest screen: the
// whole board is in it, and no more than a little around it.
class FittedView : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    EngineFixture::SetUp();
  }
};

TEST_F(FittedView, TheWholeBoardIsInViewAndLittleElse) {
  for (int stage : {1, 12, 19}) { // the default board, a narrow one and a square one
    Layout s = ReadLayout(stage);
    const Rules rules = ReadRules(stage);
    ASSERT_EQ(s.grounds.size(), 1u);
    // A copy, because the ground in the layout is widened further down while the old edge is still
    // needed.
    const Footprint g = s.grounds[0];
    // Tiny targets in the board's corners are in view; one a few units past an edge is not.
    s.targets = {{"NearLeft", g.minX, g.minX + 0.1f, g.minZ, g.minZ + 0.1f},
                 {"NearRight", g.maxX - 0.1f, g.maxX, g.minZ, g.minZ + 0.1f},
                 {"FarLeft", g.minX, g.minX + 0.1f, g.maxZ - 0.1f, g.maxZ},
                 {"FarRight", g.maxX - 0.1f, g.maxX, g.maxZ - 0.1f, g.maxZ}};
    // Only the targets were replaced, so the stage's own walkers and solution must keep the rules
    // here too.
    EXPECT_TRUE(Check(rules, s, nullptr).empty()) << "stage" << stage << Lines(Check(rules, s, nullptr));
    // Widening the board by 10 puts the target 3 to 4 units past the old edge on the ground, so
    // only the view rule can fail. The rules were read before this and keep the camera fitted to
    // the real board.
    s.grounds[0].maxX += 10;
    s.targets = {{"Beyond", g.maxX + 3, g.maxX + 4, 0, 1}};
    std::vector<std::string> faults = Check(rules, s, nullptr);
    ASSERT_EQ(faults.size(), 1u) << "stage" << stage << Lines(faults);
    EXPECT_NE(faults[0].find("out of the camera's view"), std::string::npos) << faults[0];
  }
}

} // namespace
