// Water: no wall point lands on it and no segment bridges it; a stroke round it is drawn whole,
// and refused points cost none of the budget.
#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneQueries.hpp"
#include "game/wall/WallBudget.hpp"
#include "game/wall/WallManager.hpp"
#include "game/wall/Water.hpp"
#include "tests/game/wall/WallTestSupport.hpp"

using namespace eng;

namespace {

// Each test opens a stage, feeds a stroke to the manager's AddPath point by point and compares the
// points that were kept.
class WaterTest : public wall_test::WallStageFixture {
protected:
  // A wall manager, and a pond 4 wide (x -2..2) and 2 deep (z 4..6), plus `extra` objects.
  void Open(const std::string& extra = "") {
    // The text of `extra` goes straight after the pond's object and before the closing bracket of
    // the array, so it must be empty or start with a comma.
    OpenStage(R"({"objects": [
      {"name": "Sprine", "components": [{"type": "Spline", "Nodes": [{"position": [0, 0, 20]}, {"position": [5, 0, 20]}]}]},
      {"name": "WallManager", "components": [{"type": "WallManager", "Sprine": {"ref": "Sprine"},
        "WallTemplate": {"template": "Wall"}, "MinInterval": 1}]},
      {"name": "Pond", "position": [0, 0, 5], "components": [{"type": "Water", "Size": [4, 2]}]})" +
              extra + "]}");
  }
  // Copies the positions in stroke order, so a comparison checks the order of the points as well
  // as which ones were kept.
  std::vector<Vector3> Accepted() const {
    std::vector<Vector3> out;
    for (auto& n : manager->PointerPathes) out.push_back(n->position());
    return out;
  }
};

} // namespace

TEST_F(WaterTest, NoPointOnTheWaterAndNoSegmentAcrossIt) {
  struct Case {
    const char* name;
    std::vector<Vector3> stroke;
    std::vector<Vector3> accepted;
  };
  // A new segment starts at the last accepted point, not at the last one offered: in the fourth
  // case z 8 is refused like z 7, because the line from z 3 still crosses the pond. The diagonal
  // has both ends on land but passes x -2 at z 4.5, inside the pond.
  const Case cases[] = {
      {"beside the pond", {{-3, 0, 2}, {0, 0, 2}, {3, 0, 2}}, {{-3, 0, 2}, {0, 0, 2}, {3, 0, 2}}},
      {"into it: stops at the edge", {{0, 0, 1}, {0, 0, 3}, {0, 0, 4.5f}, {0, 0, 5.5f}}, {{0, 0, 1}, {0, 0, 3}}},
      {"on its edge counts as in it", {{-2, 0, 2}, {-2, 0, 4}}, {{-2, 0, 2}}},
      {"over it and out the far side", {{0, 0, 3}, {0, 0, 7}, {0, 0, 8}}, {{0, 0, 3}}},
      {"a corner clipped by a diagonal", {{-3, 0, 5.5f}, {-1, 0, 3.5f}}, {{-3, 0, 5.5f}}},
      {"starting on the water", {{0, 0, 5}, {0, 0, 7}, {0, 0, 9}}, {{0, 0, 7}, {0, 0, 9}}},
      {"in, back out the near side, on", {{0, 0, 3}, {0, 0, 5}, {1, 0, 3}, {3, 0, 3}}, {{0, 0, 3}, {1, 0, 3}, {3, 0, 3}}},
      {"round it", {{-3, 0, 3}, {-3, 0, 7}, {3, 0, 7}, {3, 0, 3}, {-3, 0, 3}},
       {{-3, 0, 3}, {-3, 0, 7}, {3, 0, 7}, {3, 0, 3}, {-3, 0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening the stage again for each case gives it a manager without the points of the case
    // before.
    Open();
    for (const Vector3& p : c.stroke) manager->AddPath(p);
    EXPECT_EQ(Accepted(), c.accepted);
  }
}

TEST_F(WaterTest, RefusedPointsCostNoBudgetAndSwitchedOffWaterRefusesNothing) {
  Open(R"(, {"name": "Budget", "components": [{"type": "WallBudget", "MaxLength": 6}]})");
  // The kept points are 3 apart, so 3 of the 6 is used. Had the refused points counted, the stroke
  // would measure 4 + 0.5 + about 5.4, which is more than the budget holds.
  for (Vector3 p : {Vector3(0, 0, 1), Vector3(0, 0, 5), Vector3(0, 0, 5.5f), Vector3(3, 0, 1)}) manager->AddPath(p);
  EXPECT_EQ(Accepted(), (std::vector<Vector3>{{0, 0, 1}, {3, 0, 1}}));
  EXPECT_NEAR(WallBudget::Current()->used(), 3, 1e-4f);

  Open();
  // The same kind of stroke as in the table, through z 5, is now kept whole, so an inactive pond
  // must be left out of both the point check and the segment check.
  FindGameObject("Pond")->SetActive(false);
  for (Vector3 p : {Vector3(0, 0, 3), Vector3(0, 0, 5), Vector3(0, 0, 7)}) manager->AddPath(p);
  EXPECT_EQ(Accepted().size(), 3u);
}
