// Walkers stay on the board whatever the wall does: a wall laid over walkers that stand at the
// board's edge shoves them, and the board's edges (colliders that only walkers meet) hold them
// on the ground. The same shove without the edges puts a walker off the board, so the case is a
// real one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/physics/Physics.hpp"
#include "game/EdgeKeepers.hpp"
#include "game/GameManager.hpp"
#include "game/MoveObject.hpp"
#include "game/StageChanger.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

constexpr float kWalkerRadius = 0.5f;

struct Case {
  const char* name;
  int stage;
  std::vector<Vector3> stroke; // laid over walkers that stand near an edge
  bool offWithoutEdges;        // the shove alone puts a walker's body past the edge
};

class BoardEdgeFixture : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    EngineFixture::SetUp();
  }
  Ref<GameManager> Manager() { return FindObjectOfType<GameManager>(); }
  void OpenStage(int stage) {
    SceneManager::LoadScene("stage" + std::to_string(stage), LoadSceneMode::Single);
    SceneManager::SetActiveScene(SceneManager::LoadScene("MainScene", LoadSceneMode::Additive));
    ASSERT_TRUE(RunUntil(
        [&] {
          Ref<StageChanger> c = FindObjectOfType<StageChanger>();
          return c && !c->isLoading() && log->Contains("Loaded stage");
        },
        600));
    // A press within the input guard's settle time after a stage appears does not draw.
    ASSERT_TRUE(RunUntil(app::StrokesAccepted, 120));
  }
  // The ground's rectangle (x0, z0, x1, z1) from its collider.
  Vector4 Board() {
    GameObject* g = FindGameObject("Ground");
    Vector3 c = g->transform().position();
    Vector2 size = g->GetComponent<PlaneCollider>()->size;
    return {c.x - size.x / 2, c.z - size.y / 2, c.x + size.x / 2, c.z + size.y / 2};
  }
  // Plays the stroke for `frames` frames; returns how far the walkers got past the board's edge
  // at worst, measured at the walker's side (negative: they stayed on it) and the state at the end.
  std::pair<float, GameManager::State> Shove(const std::vector<Vector3>& stroke, int frames) {
    const Vector4 b = Board();
    ScriptedPointerInput::Get().StrokeWorld(0, stroke, 0, 2);
    float worst = -1e9f;
    for (int f = 0; f < frames; ++f) {
      Step();
      for (auto& m : FindObjectsOfType<MoveObject>()) {
        Vector3 p = m->transform().position();
        worst = std::max(worst, std::max({b.x - p.x, b.y - p.z, p.x - b.z, p.z - b.w}) + kWalkerRadius);
      }
    }
    // Every point of the stroke reached the wall: a shorter wall would prove nothing here.
    EXPECT_EQ(WallManager::Instance()->PointerPathes.size(), stroke.size());
    return {worst, Manager()->StateType()};
  }
};

class BoardEdgeTest : public BoardEdgeFixture, public testing::WithParamInterface<Case> {};

TEST_P(BoardEdgeTest, AWallLaidOverWalkersAtTheEdgeKeepsThemOnTheBoard) {
  const Case& c = GetParam();
  OpenStage(c.stage);
  if (HasFatalFailure()) return;
  auto [past, end] = Shove(c.stroke, 60 * 6);
  // A walker's body never passes the edge (it may press on the edge collider a little).
  EXPECT_LT(past, 0.05f) << "a walker's body passed the board's edge by " << past;
  for (auto& m : FindObjectsOfType<MoveObject>())
    EXPECT_NEAR(m->transform().position().y, 0, 0.05f) << m->gameObject().name() << " hovers";
  EXPECT_TRUE(log->errorLines().empty());
  (void)end;
}

TEST_P(BoardEdgeTest, WithoutTheEdgesTheSameShovePutsAWalkerOffTheBoard) {
  const Case& c = GetParam();
  if (!c.offWithoutEdges) return; // a shove that the ground's own size already holds
  OpenStage(c.stage);
  if (HasFatalFailure()) return;
  GameObject* edges = FindGameObject("BoardEdges");
  ASSERT_NE(edges, nullptr);
  edges->SetActive(false);
  auto [past, end] = Shove(c.stroke, 60 * 6);
  EXPECT_GT(past, 0.2f);
  (void)end;
}

// Stage 28's board is narrower than stage 29's: its edges stand where stage 29's corner walkers
// start. While the next stage loads beside it they would shove those walkers off their starts,
// so the old edges leave the physics world as the new stage's edges come in.
using EdgeKeepersTest = BoardEdgeFixture;

TEST_F(EdgeKeepersTest, ANarrowerBoardsEdgesDoNotShoveTheNextStagesWalkers) {
  // The starts as the file gives them (no step has run yet).
  SceneManager::LoadScene("stage29", LoadSceneMode::Single);
  std::vector<std::pair<std::string, Vector3>> starts;
  for (auto& m : FindObjectsOfType<MoveObject>()) starts.push_back({m->gameObject().name(), m->transform().position()});
  ASSERT_FALSE(starts.empty());

  OpenStage(28);
  if (HasFatalFailure()) return;
  // The case is a real one: a walker of stage 29 starts inside an edge of stage 28.
  bool inside = false;
  for (auto& c : FindGameObject("BoardEdges")->GetComponentsInChildren<Collider>()) {
    Bounds b = c->bounds();
    for (auto& [name, p] : starts)
      inside |= p.x + kWalkerRadius > b.min().x && p.x - kWalkerRadius < b.max().x && p.z + kWalkerRadius > b.min().z &&
                p.z - kWalkerRadius < b.max().z;
  }
  ASSERT_TRUE(inside) << "no walker of stage 29 starts where stage 28's edges stand";

  Ref<StageChanger> changer = FindObjectOfType<StageChanger>();
  const int loads = changer->loadCount();
  changer->OnNextStage();
  ASSERT_TRUE(RunUntil([&] { return changer->loadCount() > loads && !changer->isLoading(); }, 600));
  Step(2);
  for (auto& [name, p] : starts) {
    GameObject* w = FindGameObject(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_LT(glm::length(w->transform().position() - p), 0.01f) << name << " was shoved off its start";
  }
  // The new stage's own edges are in place.
  Ref<EdgeKeepers> edges = FindObjectOfType<EdgeKeepers>();
  ASSERT_TRUE(edges.isAlive());
  EXPECT_FALSE(edges->retired());
  for (auto& c : edges->gameObject().GetComponentsInChildren<Collider>()) EXPECT_TRUE(c->enabled());
  EXPECT_TRUE(log->errorLines().empty());
}

std::vector<Vector3> Line(Vector3 a, Vector3 b) {
  std::vector<Vector3> out;
  const int n = static_cast<int>(glm::length(b - a) / 1.05f);
  for (int i = 0; i <= n; ++i) out.push_back(a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)));
  return out;
}

// Stage 9's walkers stand by the left edge (x = -6); stage 1's walker near the bottom one.
// Stage 9's walkers stand by the left edge (x = -6), stage 1's walker near the bottom edge
// (z = -10). A wall drawn toward the edge through a walker lays its last capsules almost on top
// of it and shoves it outward.
const Case kCases[] = {
    {"toward_the_left_edge", 9, Line({-2, 0, 6.2f}, {-5.9f, 0, 6.2f}), false},
    {"along_the_left_edge", 9, Line({-4.6f, 0, 7.5f}, {-4.6f, 0, 2.5f}), true},
    {"toward_the_near_edge", 1, Line({0.1f, 0, -4}, {0.1f, 0, -9.9f}), false},
};

INSTANTIATE_TEST_SUITE_P(Stages, BoardEdgeTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace
