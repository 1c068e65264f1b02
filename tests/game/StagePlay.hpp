#pragma once
// A small board played through the game manager and the wall manager (the project's wall
// template): walkers as the stages have them, a vase, strokes given as world points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "game/GameManager.hpp"
#include "game/Register.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/StageKit.hpp"

namespace stage_play {

inline constexpr float kPi = 3.14159265f;

// A walker as the stages have it (fast, quick to accelerate, no gravity, rotation frozen), with
// more components after its MoveObject.
inline std::string StageWalker(const std::string& name, eng::Vector3 p, float speed = 8,
                               const std::string& extra = "") {
  char head[160];
  std::snprintf(head, sizeof head, R"({"name": "%s", "tag": "Movable", "layer": "Walker", "position": [%g, %g, %g], )",
                name.c_str(), p.x, p.y, p.z);
  return head + std::string(R"("components": [
    {"type": "Rigidbody", "mass": 1, "useGravity": false, "constraints": 116},
    {"type": "CapsuleCollider", "center": [0, 1.05, 0], "radius": 0.5, "height": 2},
    {"type": "NavMeshAgent", "speed": )") +
         std::to_string(speed) + R"(, "acceleration": 60, "angularSpeed": 720, "radius": 0.5, "height": 2},
    {"type": "MoveObject", "Accel": 1, "MinMove": 0.1})" +
         (extra.empty() ? "" : ", " + extra) + "]}";
}

class StagePlayFixture : public testing_support::StageFixture {
protected:
  void SetUp() override {
    game_module::RegisterGameTypes();
    StageFixture::SetUp();
  }
  // A 16 x 16 board with a vase at (0, 0, 5), the game and wall managers, and `objects`.
  eng::Scene Open(const std::vector<std::string>& objects, const std::string& name = "stage1") {
    std::vector<std::string> all = {
        testing_support::Ground(16), testing_support::Target("Vase", {0, 0, 5}),
        R"({"name": "Sprine", "components": [{"type": "Spline", "Nodes": [{"position": [0, 0, 0]}, {"position": [1, 0, 0]}]}]})",
        R"({"name": "GM", "id": "gm", "components": [{"type": "GameManager", "WallManager": {"ref": "gm"}},
          {"type": "WallManager", "Sprine": {"ref": "Sprine"}, "WallTemplate": {"template": "Wall"}, "MinInterval": 1}]})"};
    all.insert(all.end(), objects.begin(), objects.end());
    eng::Scene s = LoadStage(name, all);
    gm = eng::FindObjectOfType<GameManager>();
    wm = eng::FindObjectOfType<WallManager>();
    Step();
    gm->InitialStage();
    return s;
  }
  // A stroke through `points` (each at least the wall manager's interval from the one before),
  // then the lift.
  void Draw(const std::vector<eng::Vector3>& points) {
    wm->ResetPath();
    for (const eng::Vector3& p : points) wm->AddPath(p);
    wm->EndPath();
  }
  // A closed loop of `radius` round `c`.
  void DrawLoop(eng::Vector3 c, float radius) {
    const int n = std::max(3, static_cast<int>(std::floor(2 * kPi * radius / 1.02f)));
    std::vector<eng::Vector3> points;
    for (int i = 0; i <= n; ++i) {
      const float a = 2 * kPi * static_cast<float>(i % n) / static_cast<float>(n);
      points.push_back(c + eng::Vector3(radius * std::cos(a), 0, radius * std::sin(a)));
    }
    Draw(points);
  }
  // Game seconds until the state leaves Play (or `limit`).
  float PlayFor(float limit) {
    const float start = eng::Time::time();
    RunUntil([&] { return gm->StateType() != GameManager::State::Play || eng::Time::time() - start > limit; },
             static_cast<int>(limit * 60) + 10);
    return eng::Time::time() - start;
  }
  int Count(const std::string& line) {
    auto lines = log->infoLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  eng::Ref<GameManager> gm;
  eng::Ref<WallManager> wm;
};

} // namespace stage_play
