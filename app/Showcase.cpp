/*
 * Plays the game by script without a window and saves pictures of it as PNG files: a cleared
 * stage, the stage list, the ending and a phone screen. Each shot builds its own Run, so progress
 * marked for one does not reach the next. A shot marks its progress, loads the main scene, waits
 * in Ready for the expected stage, and where a win is needed has Win draw the stored solution. A
 * step that fails ends its shot, but the other shots still run.
 */
#include "app/Showcase.hpp"

#include <algorithm>
#include <filesystem>

#include "app/Autoplay.hpp"
#include "app/GameConfig.hpp"
#include "app/Runner.hpp"
#include "app/WindowRun.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/render/Screenshot.hpp"
#include "engine/ui/DeviceProfiles.hpp"
#include "game/Ending.hpp"
#include "game/GameManager.hpp"
#include "game/Progress.hpp"
#include "game/StageChanger.hpp"
#include "game/StageList.hpp"
#include "game/StageResult.hpp"
#include "game/StageSelect.hpp"

using namespace eng;

namespace app {
namespace {

// The name test makes this wait for one particular stage, so just after a click on the next-stage
// button the old stage does not pass for the new one. False when the limit of 600 runs out first.
bool Ready(Engine& engine, int stage) {
  return engine.RunUntil(
      [&] {
        Ref<StageChanger> c = FindObjectOfType<StageChanger>();
        Ref<GameManager> g = FindObjectOfType<GameManager>();
        return c && g && !c->isLoading() && c->loadedStage().name() == "stage" + std::to_string(stage) &&
               g->StateType() == GameManager::State::Init && StrokesAccepted();
      },
      600);
}

// Call it after Ready has returned true: the stroke needs a stage that accepts strokes, and the
// wait uses the GameManager without testing for it. A solution that no longer wins shows up as
// false at the limit.
bool Win(Engine& engine, int stage) {
  std::vector<Vector3> pts;
  for (auto& p : LoadSolution(stage)) pts.emplace_back(p[0], p[1], p[2]);
  ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
  return engine.RunUntil([] { return FindObjectOfType<GameManager>()->StateType() == GameManager::State::Win; },
                         60 * 60);
}

bool Save(const std::string& file) {
  std::string error;
  if (!Screenshot::WritePng(file, &error)) {
    Log::Error("showcase: " + file + ": " + error);
    return false;
  }
  Log::Info("showcase: " + file);
  return true;
}

// One engine with fresh preferences and a drawn frame of `w` x `h`.
struct Run {
  // Declared before the engine so that it is destroyed after it: members go in reverse order, and
  // the engine still has its data folder while it shuts down.
  ScratchDataDir data;
  std::unique_ptr<Engine> engine;
  bool ok = false;
  Run(int w, int h) {
    EngineConfig config = GameEngineConfig();
    config.dataDir = data.path;
    config.scratchData = true; // the folder goes with the run
    engine = std::make_unique<Engine>(config);
    // Comes after the engine is built on the scratch folder and before the start-up hooks, so that
    // the hooks already see this run's preferences.
    Prefs::Reload();
    engine->RunStartupHooks();
    std::string error;
    // A failure is kept in ok and not thrown, so a caller must test it before it uses the engine.
    ok = OpenHeadlessDrawing(w, h, &error);
    if (!ok) Log::Error("showcase: no GL context: " + error);
  }
};

bool ClearAndSelect(const std::string& dir) {
  Run run(540, 960);
  if (!run.ok) return false;
  Engine& engine = *run.engine;
  // A player some way in: the first stages cleared (one with every star, one with two), the next
  // one played now.
  const int stage = 3;
  // Marks stages 1 and 2, with three and two stars. This has to precede the scene load, as Ready
  // then expects the game to open on stage 3 by itself.
  for (int s = 1; s < stage; ++s) Progress::MarkCleared(s, s == 1 ? 3 : 2);
  SceneManager::LoadScene("MainScene");
  if (!Ready(engine, stage) || !Win(engine, stage)) return false;
  // The shells at their widest in their second round (a round is 1.6 s), the banner's stars lit.
  engine.RunFrames(38 + 96);
  if (!Save(dir + "/clear.png")) return false;
  ClickObject(FindObjectOfType<ShowNextStage>()->ButtonNextStage->gameObject());
  if (!Ready(engine, stage + 1)) return false;
  Ref<StageSelect> select = FindObjectOfType<StageSelect>();
  ClickObject(*select->OpenButton->gameObject().transform().gameObjectRef());
  engine.RunFrames(4);
  return select->isOpen() && Save(dir + "/stage-select.png");
}

bool EndingShot(const std::string& dir) {
  Run run(540, 960);
  if (!run.ok) return false;
  Engine& engine = *run.engine;
  const int last = StageList::Last();
  // Clears every stage but the last, so that winning the last one and pressing the button leads to
  // the ending.
  for (int s = 1; s < last; ++s) Progress::MarkCleared(s);
  SceneManager::LoadScene("MainScene");
  if (!Ready(engine, last) || !Win(engine, last)) return false;
  engine.RunFrames(20);
  ClickObject(FindObjectOfType<ShowNextStage>()->ButtonNextStage->gameObject());
  engine.RunFrames(30);
  Ref<Ending> ending = FindObjectOfType<Ending>();
  return ending && ending->isOpen() && Save(dir + "/ending.png");
}

bool PhoneShot(const std::string& dir) {
  const DeviceProfile p = *DeviceProfiles::Find("phone-portrait");
  const int w = p.width / 2, h = p.height / 2;
  Run run(w, h);
  if (!run.ok) return false;
  Engine& engine = *run.engine;
  const float k = static_cast<float>(w) / static_cast<float>(p.width);
  const Rect s = p.safeArea;
  // The drawing is half the phone's size, so the safe area shrinks by the same factor: with k at
  // 0.5, a margin of 90 pixels becomes 45. It is set before the scene loads.
  Screen::SetSafeArea(Rect(s.x * k, s.y * k, s.width * k, s.height * k));
  SceneManager::LoadScene("MainScene");
  if (!Ready(engine, 1)) return false;
  engine.RunFrames(2);
  int fw = 0, fh = 0;
  std::vector<Color32> px = Screenshot::CapturePixels(fw, fh);
  if (px.empty()) return false;
  // What the phone covers: a notch in the middle of the top margin, the gesture bar below.
  const Rect safe = Screen::safeArea();
  // Row 0 of the pixels is the bottom of the picture, so the top margin is what remains above the
  // safe area: height 1000 with a safe area from 30 to 960 gives top 40 and bottom 30.
  const int top = fh - static_cast<int>(safe.y + safe.height), bottom = static_cast<int>(safe.y);
  auto paint = [&](int x0, int y0, int x1, int y1, Color32 c) {
    for (int y = std::max(0, y0); y < std::min(fh, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(fw, x1); ++x) px[static_cast<size_t>(x + y * fw)] = c;
  };
  const Color32 black{0, 0, 0, 255};
  // The notch: a black band with rounded lower corners, a third of the width.
  const int nw = fw / 3, nx = (fw - nw) / 2, r = top / 2;
  for (int y = fh - top; y < fh; ++y)
    for (int x = nx; x < nx + nw; ++x) {
      // With fh 1000, top 40 and nx 180, r is 20 and the left arc is centred on (200, 980). Pixel
      // (180, 960) has dxl and dy of 20, and 800 exceeds 400, so it keeps the game's picture;
      // (200, 960) has dxl 0 and turns black.
      const int dy = (fh - top + r) - y;
      const int dxl = nx + r - x, dxr = x - (nx + nw - r);
      const bool corner =
          dy > 0 && ((dxl > 0 && dxl * dxl + dy * dy > r * r) || (dxr > 0 && dxr * dxr + dy * dy > r * r));
      if (!corner) px[static_cast<size_t>(x + y * fw)] = black;
    }
  // The gesture bar: a light pill in the middle of the bottom margin.
  paint(fw / 2 - fw / 8, bottom / 2 - 3, fw / 2 + fw / 8, bottom / 2 + 3, Color32{240, 240, 240, 255});
  std::string error;
  const std::string file = dir + "/phone-portrait.png";
  if (!Screenshot::WritePixelsPng(file, fw, fh, px, &error)) {
    Log::Error("showcase: " + file + ": " + error);
    return false;
  }
  Log::Info("showcase: " + file);
  return true;
}

} // namespace

int RunShowcase(const std::string& dir) {
  std::filesystem::create_directories(dir);
  // The calls below stand to the left of && so that a shot is still taken after an earlier one has
  // failed.
  bool ok = ClearAndSelect(dir);
  ok = EndingShot(dir) && ok;
  ok = PhoneShot(dir) && ok;
  return ok ? 0 : 1;
}

} // namespace app
