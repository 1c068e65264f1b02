/*
 * Plays one stroke on a stage and scores the outcome, and surveys a stage's ground and targets.
 * Each of these jobs boots its own stage, reads the live scene and copies plain values out before
 * the boot leaves scope, so no scene object reaches the caller. A boot that is not ready yields a
 * "NotLoaded" result or an error string. Apart from them stands a loader for "gen:" textures,
 * whose pixel cache is static and so outlives any single stage.
 */
#include "app/RatingPlay.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/Autoplay.hpp"
#include "app/StageBoot.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/Camera.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/ProceduralTextures.hpp"
#include "engine/render/Texture2D.hpp"
#include "game/BreakableObject.hpp"
#include "game/GameManager.hpp"
#include "game/MoveObject.hpp"
#include "game/SurvivalClock.hpp"

using namespace eng;

namespace app {

void ShareGeneratedTextures() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Assets::RegisterLoader("gen:", [](const std::string& relative, const std::string&) -> std::unique_ptr<Object> {
    struct Made {
      int w, h;
      std::vector<Color32> px;
    };
    // Keeps pixels rather than textures, because every call hands over a new texture that its
    // receiver owns; only the first request for a name pays for generating it.
    static std::map<std::string, Made> made;
    auto it = made.find(relative);
    if (it == made.end()) {
      // The name is what follows the first colon. Without a colon, npos + 1 wraps to 0 and the
      // whole string is used.
      std::unique_ptr<Texture2D> t = ProceduralTextures::Make(relative.substr(relative.find(':') + 1));
      it = made.emplace(relative, Made{t->width(), t->height(), t->GetPixels32()}).first;
    }
    auto tex = std::make_unique<Texture2D>(it->second.w, it->second.h, TextureFormat::RGBA32, false);
    tex->SetName(relative);
    tex->SetPixels32(it->second.px);
    tex->Apply(false, false);
    return tex;
  });
}


PlayResult PlayStage(int stage, const std::vector<Vector3>& stroke, const RateOptions& o) {
  StageBoot boot(stage, o.seed, o.beforeLoad);
  PlayResult r;
  if (!boot.ready()) {
    r.result = "NotLoaded";
  } else {
    // Taken after the boot, so frames spent loading are not counted.
    const int64_t start = Time::frameCount();
    ScriptedPointerInput::Get().StrokeWorld(0, stroke, 0, 1);
    // The game manager survives stage loads: found once, not every frame.
    Ref<GameManager> g = FindObjectOfType<GameManager>();
    // Positions are copied before play because vases can break; later distances are still measured
    // to where they stood.
    std::vector<Vector3> vases;
    for (auto& b : FindObjectsOfType<BreakableObject>()) vases.push_back(b->transform().position());
    // Distance on the ground plane, height ignored. With no vases it is 1e9 at start and end
    // alike, which makes the walked share 0.
    auto toVase = [&](Vector3 p) {
      float d = 1e9f;
      for (auto& v : vases) d = std::min(d, glm::length(Vector2(v.x - p.x, v.z - p.z)));
      return d;
    };
    std::vector<std::pair<Ref<MoveObject>, float>> startDistance;
    if (g.isAlive() && g->moveObjects())
      for (auto& m : *g->moveObjects())
        if (m.isAlive()) startDistance.emplace_back(m, toVase(m->transform().position()));
    // A manager that is gone reads as Init, which ends up as "NotStarted".
    auto state = [&] { return g.isAlive() ? g->StateType() : GameManager::State::Init; };
    // A stage with a survival clock decides every play itself: the cap waits for the clock.
    float cap = o.maxPlaySeconds;
    // The cap is only ever raised: with a cap of 20, a 30 second clock gives 33.
    for (auto& c : FindObjectsOfType<SurvivalClock>())
      if (c->Seconds > 0) cap = std::max(cap, c->Seconds + 3);
    // The limit is in frames, at 60 a second on top of one per stroke point: 100 points and a cap
    // of 20 allow 100 + 2 + 1200 = 1302.
    boot.engine().RunUntil([&] { return state() == GameManager::State::Win || state() == GameManager::State::Lose; },
                           static_cast<int>(stroke.size()) + 2 + static_cast<int>(cap * 60));
    const GameManager::State s = state();
    // Still going at the cap with nothing broken: the wall held, as a survival clock would say.
    r.held = s == GameManager::State::Play;
    r.result = s == GameManager::State::Win || r.held ? "Win"
               : s == GameManager::State::Lose       ? "Lose"
                                                     : "NotStarted";
    r.frames = Time::frameCount() - start;
    // Clamped at 0 for a play that ends before the stroke's frames are used up.
    r.playFrames = std::max<int64_t>(0, r.frames - static_cast<int64_t>(stroke.size()));
    for (auto& [m, d0] : startDistance) {
      if (!m.isAlive()) continue;
      ++r.walkers;
      r.walkersAtRest += m->IsStop ? 1 : 0;
      // The share of the way to the nearest vase that was covered: from 8 units to 2 gives 1 - 2/8
      // = 0.75, and moving away gives 0. A walker that starts on a vase adds 0 but still counts in
      // the average.
      if (d0 > 1e-3f) r.walked += std::clamp(1 - toVase(m->transform().position()) / d0, 0.0f, 1.0f);
    }
    if (r.walkers) r.walked /= static_cast<float>(r.walkers);
  }
  r.errorLines = boot.errorLines();
  r.firstError = boot.firstError();
  return r;
}

// `board.cell` is read here, never set, so it must be positive beforehand. On failure, pieces and
// targets are left empty.
bool SurveyStage(int stage, Board& board, std::vector<Vector2>& targets, std::string& error,
                 const std::function<void()>& beforeLoad) {
  StageBoot boot(stage, 1, beforeLoad);
  board.pieces.clear();
  targets.clear();
  if (!boot.ready()) {
    error = "stage" + std::to_string(stage) + " did not load" +
            (boot.firstError().empty() ? std::string() : ": " + boot.firstError());
    return false;
  }
  const Scene scene = boot.stageScene();
  // The ground: flat colliders of the stage tagged "Ground" (raised blocks and edge keepers are
  // not where a finger draws); without any, the flat navigation sources.
  std::vector<const Collider*> flat;
  auto collect = [&](bool tagged) {
    for (auto& c : FindObjectsOfType<Collider>()) {
      const GameObject& g = c->gameObject();
      if (!(g.scene() == scene) || c->isTrigger) continue;
      if (tagged ? !g.CompareTag("Ground") : !g.GetComponent<NavMeshSource>()) continue;
      Bounds b = c->bounds();
      if (b.max().y > 0.3f || b.size().x <= 0 || b.size().z <= 0) continue;
      board.pieces.push_back({b.min().x, b.max().x, b.min().z, b.max().z});
      flat.push_back(c.TryGet());
    }
  };
  collect(true);
  if (board.pieces.empty()) collect(false);
  if (board.pieces.empty()) {
    error = "stage" + std::to_string(stage) + ": no ground (no flat collider tagged Ground)";
    return false;
  }
  // Which cells have ground under their middle: a ray straight down onto the flat colliders.
  const Board::Piece e = board.Extent();
  // The small subtraction stops rounding noise from adding a column: 20.0001 cells stay 20, while
  // 20.4 become 21.
  board.columns = std::max(1, static_cast<int>(std::ceil((e.xMax - e.xMin) / board.cell - 1e-3f)));
  board.rows = std::max(1, static_cast<int>(std::ceil((e.zMax - e.zMin) / board.cell - 1e-3f)));
  board.ground.assign(static_cast<size_t>(board.columns) * board.rows, 0);
  for (int r = 0; r < board.rows; ++r)
    for (int c = 0; c < board.columns; ++c) {
      const Vector3 from(e.xMin + (c + 0.5f) * board.cell, 50, e.zMin + (r + 0.5f) * board.cell);
      // Looks through all hits, not just the nearest, so ground beneath a raised block still
      // counts.
      for (auto& hit : Physics::RaycastAll(Ray{from, Vector3(0, -1, 0)}, 100))
        if (std::find(flat.begin(), flat.end(), hit.collider.TryGet()) != flat.end()) {
          board.ground[static_cast<size_t>(r) * board.columns + c] = 1;
          break;
        }
    }
  // Strokes are drawn through the screen: a board that reaches past it has parts no finger
  // reaches (the strokes there still play, through points off the screen).
  board.onScreen = true;
  // Without a main camera the board keeps counting as on screen.
  if (Camera* cam = Camera::main()) {
    for (auto& q : board.pieces)
      for (Vector3 corner : {Vector3(q.xMin, 0, q.zMin), Vector3(q.xMax, 0, q.zMin), Vector3(q.xMin, 0, q.zMax),
                             Vector3(q.xMax, 0, q.zMax)}) {
        Vector3 sp = cam->WorldToScreenPoint(corner);
        if (sp.x < 0 || sp.y < 0 || sp.x > static_cast<float>(Screen::width()) ||
            sp.y > static_cast<float>(Screen::height()) || sp.z <= 0)
          board.onScreen = false;
      }
  }
  for (auto& b : FindObjectsOfType<BreakableObject>()) {
    Vector3 p = b->transform().position();
    targets.emplace_back(p.x, p.z);
  }
  return true;
}

} // namespace app
