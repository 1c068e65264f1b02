// The real stages drawn into an offscreen GL context: the first frame shows the stage, a stroke
// shows its wall where it was drawn, and a broken target brings up the game-over panel.
#include <gtest/gtest.h>

#include <set>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "app/WindowRun.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/Camera.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/render/Screenshot.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/RectTransformUtility.hpp"
#include "engine/window/SceneRenderer.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class StageDraw : public testing_support::EngineFixture {
protected:
  // Failures are kept in two flags instead of being asserted here: gl stays false when no context
  // can be made, and ready stays false when the stage does not settle in time. REQUIRE_STAGE turns
  // them into a skip or a failure in each test.
  void SetUp() override {
    EngineFixture::SetUp();
    app::RegisterAllTypes();
    gl = app::OpenHeadlessDrawing(kW, kH);
    if (!gl) return;
    RunStartupHooks();
    SceneManager::LoadScene("MainScene");
    // Waits for more than the load: the stage must be valid, the manager in its Init state and
    // strokes accepted, or a stroke scripted by a test could be ignored.
    ready = RunUntil(
        [] {
          Ref<StageChanger> c = FindObjectOfType<StageChanger>();
          Ref<GameManager> g = FindObjectOfType<GameManager>();
          return c && g && !c->isLoading() && c->loadedStage().isValid() &&
                 g->StateType() == GameManager::State::Init && app::StrokesAccepted();
        },
        600);
  }
  void TearDown() override {
    engine.reset();
    EngineFixture::TearDown();
  }
  std::vector<Color32> Frame() {
    int w = 0, h = 0;
    return Screenshot::CapturePixels(w, h);
  }
  // Cuts the point to whole pixels and clamps it to the frame, so a probe just outside reads the
  // nearest border pixel. Rows are kW long and row 0 is the bottom one: (2, 280) is element 2 +
  // 280 * 180 = 50402.
  static Color32 At(const std::vector<Color32>& f, Vector2 p) {
    const int x = std::clamp(static_cast<int>(p.x), 0, kW - 1), y = std::clamp(static_cast<int>(p.y), 0, kH - 1);
    return f[static_cast<size_t>(x + y * kW)];
  }
  // Sums the differences of the three colour channels, from 0 for equal colours to 765 for black
  // against white. Alpha is left out.
  static int Diff(Color32 a, Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
  GameManager::State State() { return FindObjectOfType<GameManager>()->StateType(); }

  static constexpr int kW = 180, kH = 320;
  bool gl = false, ready = false;
};

// A macro and not a function, because the skip and the assertion work by returning from the
// function they stand in, which has to be the test body itself.
#define REQUIRE_STAGE()                                                                                                \
  if (!gl) GTEST_SKIP() << "no GL context can be made here (offscreen driver)";                                        \
  ASSERT_TRUE(ready) << "stage 1 did not load"

TEST_F(StageDraw, FirstFrameOfAStageIsNotBlank) {
  REQUIRE_STAGE();
  Step(1);
  std::vector<Color32> f = Frame();
  ASSERT_EQ(f.size(), static_cast<size_t>(kW * kH));
  std::set<uint32_t> colours;
  // Packs the channels into one number so the set counts distinct colours: (255, 128, 0) becomes
  // 0xFF8000.
  for (Color32 c : f) colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
  EXPECT_GT(colours.size(), 100u) << "ground, walkers, targets and sky make many colours";
  EXPECT_GT(SceneRenderer::Get().lastFrame().drawCalls, 5);
}

TEST_F(StageDraw, WhatToDrawIsNeverSearchedForAgainNotEvenDuringAStroke) {
  REQUIRE_STAGE();
  Step(3);
  SceneRenderer& r = SceneRenderer::Get();
  const int64_t walks = r.listRefreshes();
  const int calls = r.lastFrame().drawCalls;
  std::vector<Ref<MeshRenderer>> meshes = FindObjectsOfType<MeshRenderer>();
  ASSERT_GE(meshes.size(), 2u);
  // Disabling one renderer must save exactly one draw call. Deactivating a whole object below may
  // take several drawables with it, so that check only asks for fewer. Switching both back on must
  // restore the first count.
  meshes[0]->SetEnabled(false);
  Step();
  EXPECT_EQ(r.lastFrame().drawCalls, calls - 1);
  meshes[1]->gameObject().SetActive(false);
  Step(2);
  EXPECT_LT(r.lastFrame().drawCalls, calls - 1);
  meshes[0]->SetEnabled(true);
  meshes[1]->gameObject().SetActive(true);
  Step();
  EXPECT_EQ(r.lastFrame().drawCalls, calls);

  // Every frame of a stroke adds capsules to the tree: the lists stay as they are.
  std::vector<Vector3> pts;
  for (auto& p : app::LoadSolution(1)) pts.emplace_back(p[0], p[1], p[2]);
  // Taken after the renderers above were switched back on, so the sorts they caused do not use up
  // the one allowed for the wall.
  const int64_t sorts = r.listSorts();
  const int64_t frames = r.framesDrawn();
  const int lift = ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
  Step(lift);
  // Makes sure at least three frames were really drawn; without them the counters below would stay
  // still for the wrong reason.
  EXPECT_GT(r.framesDrawn(), frames + 2);
  EXPECT_LE(r.listSorts(), sorts + 1) << "one sort when the wall's renderer joined, none for its capsules";
  EXPECT_EQ(r.listRefreshes(), walks) << "the tree is searched once, when the renderer is made";
}

TEST_F(StageDraw, WallAppearsWhereTheStrokeWasDrawn) {
  REQUIRE_STAGE();
  Step(1);
  std::vector<std::vector<float>> sol = app::LoadSolution(1);
  std::vector<Vector3> pts;
  for (auto& p : sol) pts.emplace_back(p[0], p[1], p[2]);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  // Points a little above the ground along the stroke, between its ends.
  std::vector<Vector2> probes;
  // Skips the first and last point, so five points give three probes. Writing i + 1 < size, not i
  // < size - 1, also keeps the unsigned arithmetic from wrapping on an empty solution.
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    Vector3 s = cam->WorldToScreenPoint(pts[i] + Vector3(0, 0.4f, 0));
    probes.emplace_back(s.x, s.y);
  }
  const std::vector<Color32> before = Frame();
  const int lift = ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
  // StrokeWorld returns how many frames pass until the lift; two more let the finished wall reach
  // the picture.
  Step(lift + 2);
  const std::vector<Color32> after = Frame();
  int changed = 0;
  // A probe counts when its channels moved by more than 30 in total, which ignores slight shading
  // changes. One probe may miss: with three probes, two must change.
  for (Vector2 p : probes) changed += Diff(At(before, p), At(after, p)) > 30;
  EXPECT_GE(changed, static_cast<int>(probes.size()) - 1) << "the wall covers the ground along the stroke";
  // Far from the stroke (the top corner of the sky) nothing changed.
  EXPECT_LE(Diff(At(before, {2, kH - 40.0f}), At(after, {2, kH - 40.0f})), 3);
}

TEST_F(StageDraw, GameOverPanelAppearsWhenATargetBreaks) {
  REQUIRE_STAGE();
  GameObject* panel = nullptr;
  Step(1);
  // Taken while the stage is still in play, as the picture without the panel that the last check
  // compares against.
  const std::vector<Color32> before = Frame();
  // A tap: no wall, so the walkers reach the targets.
  std::vector<std::vector<float>> sol = app::LoadSolution(1);
  ScriptedPointerInput::Get().StrokeWorld(0, {Vector3(sol[0][0], sol[0][1], sol[0][2])}, 0, 1);
  ASSERT_TRUE(RunUntil([&] { return State() == GameManager::State::Lose; }, 60 * 60));
  Step(2);
  for (const Ref<RectTransform>& rt : FindObjectsOfType<RectTransform>())
    if (rt->gameObject().name() == "GameOver") panel = &rt->gameObject();
  ASSERT_NE(panel, nullptr) << "the game-over panel is shown";
  auto* rt = dynamic_cast<RectTransform*>(&panel->transform());
  Vector3 c[4];
  rt->GetWorldCorners(c);
  // Corners 0 and 2 lie opposite each other, so half their sum is the middle of the panel: (0, 0)
  // and (100, 60) give (50, 30).
  Vector3 mid = RectTransformUtility::WorldToScreenPoint(nullptr, (c[0] + c[2]) * 0.5f);
  const std::vector<Color32> after = Frame();
  // The panel darkens what is behind it.
  const Color32 a = At(after, {mid.x, mid.y - 5}), b = At(before, {mid.x, mid.y - 5});
  EXPECT_LT(a.r + a.g + a.b, b.r + b.g + b.b) << "panel drawn over the stage";
}

} // namespace
