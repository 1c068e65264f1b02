#include "app/Rating.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "app/Autoplay.hpp"
#include "app/RatingCurve.hpp"
#include "app/RatingFamilies.hpp"
#include "app/Search.hpp"
#include "app/Runner.hpp"
#include "app/StageBoot.hpp"
#include "app/StageInfo.hpp"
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
#include "game/Stars.hpp"
#include "game/SurvivalClock.hpp"

using namespace eng;

namespace app {

const std::vector<std::string>& RatingFamilies() {
  static const std::vector<std::string> f{"line", "circle1", "circle2", "circleAll", "rect", "u", "zigzag", "random"};
  return f;
}

bool Board::Contains(Vector2 p) const {
  if (!ground.empty()) {
    const Piece e = Extent();
    // Points on the far edges belong to the last cell.
    const int c = std::min(columns - 1, static_cast<int>(std::floor((p.x - e.xMin) / cell)));
    const int r = std::min(rows - 1, static_cast<int>(std::floor((p.y - e.zMin) / cell)));
    if (p.x < e.xMin || p.y < e.zMin || p.x > e.xMax || p.y > e.zMax) return false;
    return ground[static_cast<size_t>(r) * columns + c] != 0;
  }
  for (auto& q : pieces)
    if (p.x >= q.xMin && p.x <= q.xMax && p.y >= q.zMin && p.y <= q.zMax) return true;
  return false;
}

Board::Piece Board::Extent() const {
  if (pieces.empty()) return {0, 0, 0, 0};
  Piece e = pieces.front();
  for (auto& q : pieces)
    e = {std::min(e.xMin, q.xMin), std::max(e.xMax, q.xMax), std::min(e.zMin, q.zMin), std::max(e.zMax, q.zMax)};
  return e;
}

std::vector<Vector2> SamplePolyline(const std::vector<Vector2>& corners) {
  std::vector<Vector2> out;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    const Vector2 a = corners[i], b = corners[i + 1];
    const int n = std::max(1, static_cast<int>(std::ceil(glm::length(b - a) / kStrokeStep)));
    for (int k = 0; k < n; ++k) out.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
  }
  if (!corners.empty()) out.push_back(corners.back());
  return out;
}

std::vector<Vector3> OnGround(const std::vector<Vector2>& points) {
  std::vector<Vector3> out;
  out.reserve(points.size());
  for (auto& q : points) out.emplace_back(q.x, 0, q.y);
  return out;
}

std::vector<Vector2> LongestStretchOnBoard(const Board& board, const std::vector<Vector2>& points) {
  std::vector<Vector2> best, run;
  for (const Vector2& p : points) {
    if (board.Contains(p)) {
      run.push_back(p);
      continue;
    }
    if (run.size() > best.size()) best = run;
    run.clear();
  }
  if (run.size() > best.size()) best = run;
  return best;
}

std::string FormatNumbers(const char* format, double a, double b, double c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

namespace {

constexpr float kPi = 3.14159265358979f;

using Path = std::vector<Vector2>;

// Groups of targets that circles, rectangles and U shapes go around: each target, each pair,
// and all of them (when there are three or more), with their names ("T1", "T1+T2", "all").
struct Group {
  std::string name;
  std::vector<Vector2> members;
};

std::vector<Group> TargetGroups(const std::vector<Vector2>& t, int size) {
  std::vector<Group> out;
  if (size == 1)
    for (size_t i = 0; i < t.size(); ++i) out.push_back({"T" + std::to_string(i + 1), {t[i]}});
  if (size == 2)
    for (size_t i = 0; i < t.size(); ++i)
      for (size_t j = i + 1; j < t.size(); ++j)
        out.push_back({"T" + std::to_string(i + 1) + "+T" + std::to_string(j + 1), {t[i], t[j]}});
  if (size == 3 && t.size() >= 3) out.push_back({"all", t});
  return out;
}

// Quick: the four main directions through the middle, and the two axes three units off it.
void Lines(const Board& board, bool quick, std::vector<StrokeCase>& out) {
  const Board::Piece e = board.Extent();
  const Vector2 c((e.xMin + e.xMax) / 2, (e.zMin + e.zMax) / 2);
  const Vector2 corners[4] = {{e.xMin, e.zMin}, {e.xMax, e.zMin}, {e.xMax, e.zMax}, {e.xMin, e.zMax}};
  for (int k = 0; k < 12; ++k) {
    if (quick && k % 3) continue;
    const float a = k * kPi / 12;
    const Vector2 d(std::cos(a), std::sin(a)), n(-std::sin(a), std::cos(a));
    float lo = 1e9f, hi = -1e9f, tlo = 1e9f, thi = -1e9f;
    for (auto& q : corners) {
      lo = std::min(lo, glm::dot(q - c, n));
      hi = std::max(hi, glm::dot(q - c, n));
      tlo = std::min(tlo, glm::dot(q - c, d));
      thi = std::max(thi, glm::dot(q - c, d));
    }
    for (int j = static_cast<int>(std::ceil(lo + 0.25f)); j <= static_cast<int>(std::floor(hi - 0.25f)); ++j) {
      if (quick && j != 0 && (k % 6 || std::abs(j) != 3)) continue;
      // The longest stretch of the line over the ground, edge to edge.
      Path along;
      for (float t = tlo; t <= thi + 1e-4f; t += kStrokeStep / 4)
        along.push_back(c + n * static_cast<float>(j) + d * t);
      const Path best = LongestStretchOnBoard(board, along);
      if (best.size() < 2 || glm::length(best.back() - best.front()) < 2) continue;
      out.push_back({"line", FormatNumbers("line %gdeg %+g", k * 15.0, j), OnGround(SamplePolyline({best.front(), best.back()}))});
    }
  }
}

Path Circle(Vector2 c, float r) {
  // Once round and one unit further, so that the wall closes.
  const float sweep = 2 * kPi + 1.0f / r;
  const int n = std::max(8, static_cast<int>(std::ceil(sweep * r / kStrokeStep)));
  Path p;
  for (int i = 0; i <= n; ++i) {
    float a = -kPi / 2 + sweep * i / n;
    p.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
  }
  return p;
}

void Circles(const std::vector<Vector2>& targets, std::vector<StrokeCase>& out) {
  const char* family[4] = {"", "circle1", "circle2", "circleAll"};
  for (int size = 1; size <= 3; ++size)
    for (auto& g : TargetGroups(targets, size)) {
      Vector2 c(0);
      for (auto& m : g.members) c += m;
      c /= static_cast<float>(g.members.size());
      float reach = 0;
      for (auto& m : g.members) reach = std::max(reach, glm::length(m - c));
      for (float extra : {1.5f, 2.5f, 3.5f})
        out.push_back(
            {family[size], "circle " + g.name + FormatNumbers(" r%.1f", reach + extra), OnGround(Circle(c, reach + extra))});
    }
}

void Boxes(const std::vector<Vector2>& targets, std::vector<StrokeCase>& out) {
  for (int size = 1; size <= 3; ++size)
    for (auto& g : TargetGroups(targets, size)) {
      Vector2 mn(1e9f), mx(-1e9f);
      for (auto& m : g.members) {
        mn = glm::min(mn, m);
        mx = glm::max(mx, m);
      }
      for (float m : {1.5f, 2.5f}) {
        const Vector2 a = mn - Vector2(m), b = mx + Vector2(m);
        const Vector2 sw = a, se(b.x, a.y), ne = b, nw(a.x, b.y);
        // Closed: round once and one unit further along the first side.
        out.push_back({"rect", "rect " + g.name + FormatNumbers(" m%.1f", m),
                       OnGround(SamplePolyline({sw, se, ne, nw, sw, sw + Vector2(std::min(1.0f, b.x - a.x), 0)}))});
        // Open on one side: toward -z, +x, +z, -x.
        const struct {
          const char* open;
          Path corners;
        } us[4] = {
            {"-z", {sw, nw, ne, se}}, {"+x", {se, sw, nw, ne}}, {"+z", {nw, sw, se, ne}}, {"-x", {nw, ne, se, sw}}};
        for (auto& u : us)
          out.push_back({"u", "u " + g.name + FormatNumbers(" m%.1f open ", m) + u.open, OnGround(SamplePolyline(u.corners))});
      }
    }
}

void Zigzags(const Board& board, std::vector<StrokeCase>& out) {
  const Board::Piece e = board.Extent();
  const float x0 = e.xMin + 0.5f, x1 = e.xMax - 0.5f, z0 = e.zMin + 0.5f, z1 = e.zMax - 0.5f;
  for (float s : {1.5f, 2.5f, 3.5f}) {
    Path rows, cols;
    int i = 0;
    for (float z = z0; z <= z1 + 1e-4f; z += s, ++i) {
      rows.emplace_back(i % 2 ? x1 : x0, z);
      rows.emplace_back(i % 2 ? x0 : x1, z);
    }
    i = 0;
    for (float x = x0; x <= x1 + 1e-4f; x += s, ++i) {
      cols.emplace_back(x, i % 2 ? z1 : z0);
      cols.emplace_back(x, i % 2 ? z0 : z1);
    }
    out.push_back({"zigzag", FormatNumbers("zigzag rows %.1f", s), OnGround(SamplePolyline(rows))});
    out.push_back({"zigzag", FormatNumbers("zigzag columns %.1f", s), OnGround(SamplePolyline(cols))});
  }
}

// Smooth random curves: a Catmull-Rom curve through two to five random points of the ground.
void RandomCurves(const Board& board, uint32_t seed, int count, std::vector<StrokeCase>& out) {
  std::mt19937 rng(seed ^ 0x5a7e11u);
  const Board::Piece e = board.Extent();
  std::uniform_real_distribution<float> ux(e.xMin, e.xMax), uz(e.zMin, e.zMax);
  auto pointOnGround = [&] {
    for (int tries = 0; tries < 200; ++tries) {
      Vector2 p(ux(rng), uz(rng));
      if (board.Contains(p)) return p;
    }
    return Vector2((e.xMin + e.xMax) / 2, (e.zMin + e.zMax) / 2);
  };
  for (int i = 0; i < count;) {
    const int k = std::uniform_int_distribution<int>(2, 5)(rng);
    Path ctl;
    for (int j = 0; j < k; ++j) ctl.push_back(pointOnGround());
    Path dense;
    for (size_t j = 0; j + 1 < ctl.size(); ++j) {
      Vector2 p0 = ctl[j ? j - 1 : 0], p1 = ctl[j], p2 = ctl[j + 1], p3 = ctl[std::min(j + 2, ctl.size() - 1)];
      for (int s = 0; s < 16; ++s) {
        float t = s / 16.0f, t2 = t * t, t3 = t2 * t;
        dense.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                                (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
      }
    }
    dense.push_back(ctl.back());
    // The curve bulges past its points: keep its longest stretch over the ground.
    const Path best = LongestStretchOnBoard(board, SamplePolyline(dense));
    if (best.size() < 2) continue;
    ++i;
    out.push_back({"random", "random " + std::to_string(i), OnGround(best)});
  }
}

// Every play builds a new engine, which makes the generated textures anew; they depend on their
// name only, so the rating run makes each once and hands every engine a copy.
void ShareGeneratedTextures() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Assets::RegisterLoader("gen:", [](const std::string& relative, const std::string&) -> std::unique_ptr<Object> {
    struct Made {
      int w, h;
      std::vector<Color32> px;
    };
    static std::map<std::string, Made> made;
    auto it = made.find(relative);
    if (it == made.end()) {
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

} // namespace

std::vector<StrokeCase> RatingStrokes(const Board& board, const std::vector<Vector2>& targets, uint32_t seed,
                                      bool quick) {
  std::vector<StrokeCase> all;
  Lines(board, quick, all);
  Circles(targets, all);
  Boxes(targets, all);
  Zigzags(board, all);
  RandomCurves(board, seed, quick ? 10 : 200, all);
  if (!quick) return all;
  // A few per family, spread over it (the middle of each of four equal slices).
  std::vector<StrokeCase> out;
  for (auto& f : RatingFamilies()) {
    std::vector<StrokeCase*> of;
    for (auto& s : all)
      if (s.family == f) of.push_back(&s);
    const size_t keep = f == "random" || f == "line" ? of.size() : std::min<size_t>(4, of.size());
    for (size_t i = 0; i < keep; ++i) out.push_back(std::move(*of[(2 * i + 1) * of.size() / (2 * keep)]));
  }
  return out;
}

PlayResult PlayStage(int stage, const std::vector<Vector3>& stroke, const RateOptions& o) {
  StageBoot boot(stage, o.seed, o.beforeLoad);
  PlayResult r;
  if (!boot.ready()) {
    r.result = "NotLoaded";
  } else {
    const int64_t start = Time::frameCount();
    ScriptedPointerInput::Get().StrokeWorld(0, stroke, 0, 1);
    // The game manager survives stage loads: found once, not every frame.
    Ref<GameManager> g = FindObjectOfType<GameManager>();
    std::vector<Vector3> vases;
    for (auto& b : FindObjectsOfType<BreakableObject>()) vases.push_back(b->transform().position());
    auto toVase = [&](Vector3 p) {
      float d = 1e9f;
      for (auto& v : vases) d = std::min(d, glm::length(Vector2(v.x - p.x, v.z - p.z)));
      return d;
    };
    std::vector<std::pair<Ref<MoveObject>, float>> startDistance;
    if (g.isAlive() && g->moveObjects())
      for (auto& m : *g->moveObjects())
        if (m.isAlive()) startDistance.emplace_back(m, toVase(m->transform().position()));
    auto state = [&] { return g.isAlive() ? g->StateType() : GameManager::State::Init; };
    // A stage with a survival clock decides every play itself: the cap waits for the clock.
    float cap = o.maxPlaySeconds;
    for (auto& c : FindObjectsOfType<SurvivalClock>())
      if (c->Seconds > 0) cap = std::max(cap, c->Seconds + 3);
    boot.engine().RunUntil([&] { return state() == GameManager::State::Win || state() == GameManager::State::Lose; },
                           static_cast<int>(stroke.size()) + 2 + static_cast<int>(cap * 60));
    const GameManager::State s = state();
    // Still going at the cap with nothing broken: the wall held, as a survival clock would say.
    r.held = s == GameManager::State::Play;
    r.result = s == GameManager::State::Win || r.held ? "Win"
               : s == GameManager::State::Lose       ? "Lose"
                                                     : "NotStarted";
    r.frames = Time::frameCount() - start;
    r.playFrames = std::max<int64_t>(0, r.frames - static_cast<int64_t>(stroke.size()));
    for (auto& [m, d0] : startDistance) {
      if (!m.isAlive()) continue;
      ++r.walkers;
      r.walkersAtRest += m->IsStop ? 1 : 0;
      if (d0 > 1e-3f) r.walked += std::clamp(1 - toVase(m->transform().position()) / d0, 0.0f, 1.0f);
    }
    if (r.walkers) r.walked /= static_cast<float>(r.walkers);
  }
  r.errorLines = boot.errorLines();
  r.firstError = boot.firstError();
  return r;
}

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
  board.columns = std::max(1, static_cast<int>(std::ceil((e.xMax - e.xMin) / board.cell - 1e-3f)));
  board.rows = std::max(1, static_cast<int>(std::ceil((e.zMax - e.zMin) / board.cell - 1e-3f)));
  board.ground.assign(static_cast<size_t>(board.columns) * board.rows, 0);
  for (int r = 0; r < board.rows; ++r)
    for (int c = 0; c < board.columns; ++c) {
      const Vector3 from(e.xMin + (c + 0.5f) * board.cell, 50, e.zMin + (r + 0.5f) * board.cell);
      for (auto& hit : Physics::RaycastAll(Ray{from, Vector3(0, -1, 0)}, 100))
        if (std::find(flat.begin(), flat.end(), hit.collider.TryGet()) != flat.end()) {
          board.ground[static_cast<size_t>(r) * board.columns + c] = 1;
          break;
        }
    }
  // Strokes are drawn through the screen: a board that reaches past it has parts no finger
  // reaches (the strokes there still play, through points off the screen).
  board.onScreen = true;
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

namespace {

// Whether the stage's info file marks it as a breather (an easier stage between hard ones).
bool IsBreather(int stage, std::string& error) {
  const std::string rel = "scenes/stage" + std::to_string(stage) + ".info.json";
  std::ifstream in(Assets::PathOf(rel));
  if (!in) return false;
  try {
    const nlohmann::json j = nlohmann::json::parse(in);
    if (!j.contains("breather")) return false;
    if (!j["breather"].is_boolean()) throw std::runtime_error("\"breather\" is not true or false");
    return j["breather"].get<bool>();
  } catch (const std::exception& ex) {
    error = rel + ": " + ex.what();
    return false;
  }
}

bool Wanted(const RateOptions& o, const std::string& family) {
  return o.families.empty() || std::find(o.families.begin(), o.families.end(), family) != o.families.end();
}

} // namespace

std::string StageFingerprint(int stage) {
  std::ifstream in(Assets::PathOf("scenes/stage" + std::to_string(stage) + ".json"), std::ios::binary);
  uint64_t h = 1469598103934665603ull;
  char c = 0;
  while (in.get(c)) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}


nlohmann::json RunRating(const RateOptions& o) {
  ShareGeneratedTextures();
  // The build list as the project file gives it (no engine is running yet).
  const std::vector<int> stages = o.onlyStage ? std::vector<int>{o.onlyStage} : StagesInBuild();
  nlohmann::json doc = {
      {"seed", o.seed}, {"quick", o.quick}, {"maxPlaySeconds", o.maxPlaySeconds}, {"stages", nlohmann::json::array()}};
  if (!o.families.empty()) doc["onlyFamilies"] = o.families;
  if (!o.walkerFamilies) doc["walkerFamilies"] = false;
  for (int stage : stages) {
    nlohmann::json e = {{"stage", stage}};
    Board board;
    std::vector<Vector2> targets;
    WalkerLayout layout;
    std::string error;
    int errorLines = 0, plays = 0;
    std::string firstError;
    float shortestWin = 0; // a held play is no clear a player would see: it does not count
    auto note = [&](int lines, const std::string& first) {
      if (lines && firstError.empty()) firstError = first;
      errorLines += lines;
    };
    auto play = [&](const std::vector<Vector3>& stroke) {
      PlayResult r = PlayStage(stage, stroke, o);
      ++plays;
      note(r.errorLines, r.firstError);
      if (r.result == "Win" && !r.held && stroke.size() >= 2) {
        const float length = stars::PathLength(stroke);
        if (shortestWin == 0 || length < shortestWin) shortestWin = length;
      }
      return r;
    };
    if (!SurveyStage(stage, board, targets, error, o.beforeLoad) ||
        ((o.walkerFamilies || o.search) && !SurveyWalkers(stage, layout, error, o))) {
      e["error"] = error;
      e["solution"] = "NotLoaded";
      e["tap"] = "NotLoaded";
    } else {
      Board::Piece x = board.Extent();
      e["board"] = {{"xMin", x.xMin},
                    {"xMax", x.xMax},
                    {"zMin", x.zMin},
                    {"zMax", x.zMax},
                    {"pieces", board.pieces.size()},
                    {"onScreen", board.onScreen}};
      e["targets"] = nlohmann::json::array();
      for (auto& t : targets) e["targets"].push_back({t.x, t.y});
      e["walkers"] = nlohmann::json::array();
      for (auto& w : layout.walkers) e["walkers"].push_back({w.x, w.y});
      if (layout.budget > 0) e["budget"] = layout.budget;
      std::string breatherError;
      e["breather"] = IsBreather(stage, breatherError);
      note(breatherError.empty() ? 0 : 1, breatherError);
      e["fingerprint"] = StageFingerprint(stage);
      nlohmann::json families = nlohmann::json::object();
      for (auto& f : o.walkerFamilies ? TableFamilies() : RatingFamilies())
        families[f] = {{"wins", 0}, {"tries", 0}, {"held", 0}, {"winners", nlohmann::json::array()}};
      std::vector<StrokeCase> strokes = RatingStrokes(board, targets, o.seed, o.quick);
      std::map<std::string, int> overBudget;
      if (o.walkerFamilies) {
        std::vector<StrokeCase> w = WalkerStrokes(layout, o.quick, &overBudget);
        strokes.insert(strokes.end(), std::make_move_iterator(w.begin()), std::make_move_iterator(w.end()));
      }
      for (auto& [f, n] : overBudget)
        if (Wanted(o, f)) families[f]["overBudget"] = n;
      for (auto& s : strokes) {
        if (!Wanted(o, s.family)) continue;
        const PlayResult r = play(s.points);
        nlohmann::json& f = families[s.family];
        f["tries"] = f["tries"].get<int>() + 1;
        if (r.result == "Win") {
          f["wins"] = f["wins"].get<int>() + 1;
          if (f["winners"].size() < 12) f["winners"].push_back(s.name);
        }
        if (r.held) {
          f["held"] = f["held"].get<int>() + 1;
          if (!f.contains("heldStrokes")) f["heldStrokes"] = nlohmann::json::array();
          if (f["heldStrokes"].size() < 12) f["heldStrokes"].push_back(s.name);
        }
      }
      e["families"] = families;
      const int rt = families["random"]["tries"].get<int>();
      e["randomRate"] = rt ? families["random"]["wins"].get<double>() / rt : 0.0;
      std::vector<Vector3> solution;
      try {
        for (auto& p : LoadSolution(stage)) solution.emplace_back(p[0], p[1], p[2]);
      } catch (const std::exception& ex) {
        note(1, ex.what());
      }
      e["solution"] = solution.empty() ? "Missing" : play(solution).result;
      // The solution drawn half a unit off, each way along x and z: a finger is not exact.
      if (!solution.empty()) {
        nlohmann::json shifted = nlohmann::json::object();
        const struct {
          const char* name;
          Vector3 by;
        } shifts[] = {{"+x", {0.5f, 0, 0}}, {"-x", {-0.5f, 0, 0}}, {"+z", {0, 0, 0.5f}}, {"-z", {0, 0, -0.5f}}};
        for (auto& sh : shifts) {
          std::vector<Vector3> moved = solution;
          for (auto& p : moved) p += sh.by;
          shifted[sh.name] = play(moved).result;
        }
        e["solutionShifted"] = shifted;
      }
      // The tap: where the solution begins (the middle of the board without one).
      Vector3 at = solution.empty() ? Vector3((x.xMin + x.xMax) / 2, 0, (x.zMin + x.zMax) / 2) : solution.front();
      e["tap"] = play({at}).result;
      if (o.search) {
        SearchOptions so = o.searchOptions;
        so.seed = so.seed * 31u + static_cast<uint32_t>(stage);
        const SearchResult r = SearchStrokes(board, layout, so, o.maxPlaySeconds,
                                             [&](const std::vector<Vector3>& s) { return PlayStage(stage, s, o); });
        e["search"] = SearchJson(r, so);
        plays += r.plays;
        note(r.errorLines, r.firstError);
      }
    }
    if (shortestWin > 0) e["shortestWin"] = std::round(shortestWin * 100) / 100;
    e["plays"] = plays;
    e["errorLines"] = errorLines;
    if (!firstError.empty()) e["firstError"] = firstError;
    e["breaks"] = nlohmann::json::array();
    for (auto& b : CheckStageCurve(e)) e["breaks"].push_back({{"rule", b.rule}, {"detail", b.detail}});
    if (o.progress) std::fprintf(stderr, "rate: stage%d: %d plays\n", stage, plays);
    doc["stages"].push_back(std::move(e));
  }
  return doc;
}

nlohmann::json MergeRatings(const std::vector<nlohmann::json>& docs) {
  std::map<int, nlohmann::json> byStage;
  nlohmann::json out = nlohmann::json::object();
  for (auto& d : docs) {
    for (auto& [k, v] : d.items())
      if (k != "stages") out[k] = v;
    if (d.contains("stages"))
      for (auto& e : d["stages"]) byStage[e.value("stage", 0)] = e;
  }
  out["stages"] = nlohmann::json::array();
  for (auto& [n, e] : byStage) out["stages"].push_back(e);
  return out;
}

std::string FormatRatingTable(const nlohmann::json& doc) {
  std::string s;
  char buf[256];
  // The families the document has (the walker-centred ones only when it played them).
  std::vector<std::string> fams;
  for (auto& f : TableFamilies()) {
    bool any = false;
    if (doc.contains("stages"))
      for (auto& e : doc["stages"]) any = any || (e.contains("families") && e["families"].contains(f));
    if (any || std::find(RatingFamilies().begin(), RatingFamilies().end(), f) != RatingFamilies().end())
      fams.push_back(f);
  }
  bool searched = false;
  if (doc.contains("stages"))
    for (auto& e : doc["stages"]) searched = searched || e.contains("search");
  auto width = [](const std::string& f) { return static_cast<int>(std::max<size_t>(7, f.size())); };
  std::snprintf(buf, sizeof buf, "\n%-7s", "stage");
  s += buf;
  for (auto& f : fams) {
    std::snprintf(buf, sizeof buf, " %*s", width(f), f.c_str());
    s += buf;
  }
  s += "   random%  solution  shifted  tap";
  s += searched ? "   search  shortest\n" : "\n";
  if (!doc.contains("stages")) return s;
  for (auto& e : doc["stages"]) {
    std::snprintf(buf, sizeof buf, "%-7s",
                  (std::to_string(e.value("stage", 0)) + (e.value("breather", false) ? "b" : "")).c_str());
    s += buf;
    for (auto& f : fams) {
      std::string cell = "-";
      if (e.contains("families") && e["families"].contains(f) && e["families"][f].value("tries", 0) > 0)
        cell = std::to_string(e["families"][f].value("wins", 0)) + "/" +
               std::to_string(e["families"][f].value("tries", 0));
      std::snprintf(buf, sizeof buf, " %*s", width(f), cell.c_str());
      s += buf;
    }
    const bool randomTried =
        e.contains("families") && e["families"].value("random", nlohmann::json::object()).value("tries", 0) > 0;
    const std::string rate = randomTried ? FormatNumbers("%.1f%%", 100.0 * e.value("randomRate", 0.0)) : "-";
    std::string shifted = "-";
    if (e.contains("solutionShifted")) {
      int wins = 0;
      for (auto& [k, v] : e["solutionShifted"].items()) wins += v == "Win";
      shifted = std::to_string(wins) + "/" + std::to_string(e["solutionShifted"].size());
    }
    std::snprintf(buf, sizeof buf, "   %7s  %-9s %-8s %s", rate.c_str(), e.value("solution", std::string("?")).c_str(),
                  shifted.c_str(), e.value("tap", std::string("?")).c_str());
    s += buf;
    if (searched) {
      std::string first = "-", shortest = "-";
      if (e.contains("search")) {
        const nlohmann::json& r = e["search"];
        const int p = r.value("playsToFirstWin", -1);
        first = p >= 0 ? std::to_string(p) : ">" + std::to_string(r.value("plays", 0));
        if (p >= 0) shortest = FormatNumbers("%.1f", r.value("shortestLength", 0.0));
        if (r.value("timeBound", false)) first += "t";
      }
      std::snprintf(buf, sizeof buf, "   %6s  %8s", first.c_str(), shortest.c_str());
      s += buf;
    }
    s += "\n";
  }
  s += "(b: a breather stage; shifted: the solution drawn 0.5 off along x and z; search: plays to the first win, "
       "\">N\": none in N plays, \"t\": cut by the time bound)\n";
  // One stage: what wins it, so that its designer sees which idea to close.
  if (doc["stages"].size() == 1 && doc["stages"][0].contains("families"))
    for (auto& f : fams) {
      const nlohmann::json& v = doc["stages"][0]["families"].value(f, nlohmann::json::object());
      if (v.value("wins", 0) == 0) continue;
      std::string names;
      for (auto& w : v["winners"]) names += (names.empty() ? "" : ", ") + w.get<std::string>();
      const int more = v.value("wins", 0) - static_cast<int>(v["winners"].size());
      s += "  " + f + " wins: " + names + (more > 0 ? " and " + std::to_string(more) + " more" : "") + "\n";
    }
  auto breaks = CheckCurve(doc);
  if (doc.contains("onlyFamilies"))
    s += "only the families " + doc["onlyFamilies"].dump() + " were played: the curve is checked on those\n";
  if (breaks.empty()) {
    // Of the stages rated: one stage rated says nothing of the others.
    s += doc["stages"].size() == 1
             ? "the difficulty curve holds on stage" + std::to_string(doc["stages"][0].value("stage", 0)) + "\n"
             : "the difficulty curve holds on every stage\n";
  } else {
    s += "difficulty curve broken:\n";
    for (auto& b : breaks) s += "  " + b.Key() + ": " + b.detail + "\n";
  }
  for (auto& e : doc["stages"]) {
    const std::string name = "  stage" + std::to_string(e.value("stage", 0));
    int held = 0, over = 0;
    if (e.contains("families"))
      for (auto& [f, v] : e["families"].items()) {
        held += v.value("held", 0);
        over += v.value("overBudget", 0);
      }
    if (held)
      s += name + ": " + std::to_string(held) + " plays still going after " +
           FormatNumbers("%g", doc.value("maxPlaySeconds", 0.0)) + " s with nothing broken (counted as won)\n";
    if (over) s += name + ": " + std::to_string(over) + " walker-centred strokes longer than the budget (not played)\n";
    if (e.contains("board") && !e["board"].value("onScreen", true))
      s += name + ": the board reaches past the screen; strokes there are out of a finger's reach\n";
    if (e.contains("error"))
      s += "  stage" + std::to_string(e.value("stage", 0)) + ": " + e["error"].get<std::string>() + "\n";
    if (e.value("errorLines", 0) > 0)
      s += "  stage" + std::to_string(e.value("stage", 0)) + ": " + std::to_string(e.value("errorLines", 0)) +
           " error lines, the first: " + e.value("firstError", std::string()) + "\n";
  }
  return s;
}

int RunRateCommand(const RateOptions& o, const std::vector<std::string>& merge, const std::string& show) {
  RegisterAllTypes();
  if (!show.empty()) {
    // One stroke's points, as tools/stage_probe takes them ("x,z x,z ..."), to look at or replay.
    Board board;
    std::vector<Vector2> targets;
    std::string error;
    if (!SurveyStage(o.onlyStage, board, targets, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::vector<StrokeCase> strokes = RatingStrokes(board, targets, o.seed, o.quick);
    WalkerLayout layout;
    if (SurveyWalkers(o.onlyStage, layout, error, o))
      for (auto& w : WalkerStrokes(layout, o.quick)) strokes.push_back(std::move(w));
    for (auto& s : strokes)
      if (s.name == show) {
        for (auto& p : s.points) std::printf("%.3f,%.3f ", p.x, p.z);
        std::printf("\n");
        return 0;
      }
    std::fprintf(stderr, "stage%d has no stroke named \"%s\"\n", o.onlyStage, show.c_str());
    return 1;
  }
  nlohmann::json doc;
  if (!merge.empty()) {
    std::vector<nlohmann::json> docs;
    for (auto& f : merge) {
      std::ifstream in(f);
      if (!in) {
        std::fprintf(stderr, "--rate --merge: cannot read %s\n", f.c_str());
        return 1;
      }
      try {
        docs.push_back(nlohmann::json::parse(in));
      } catch (const std::exception& ex) {
        std::fprintf(stderr, "--rate --merge: %s: %s\n", f.c_str(), ex.what());
        return 1;
      }
    }
    doc = MergeRatings(docs);
  } else {
    doc = RunRating(o);
  }
  if (o.printTable) std::fputs(FormatRatingTable(doc).c_str(), stdout);
  if (!o.outFile.empty()) {
    std::ofstream out(o.outFile);
    out << doc.dump(1) << "\n";
    if (!out) {
      std::fprintf(stderr, "--rate: cannot write %s\n", o.outFile.c_str());
      return 1;
    }
  }
  if (o.writeShortest)
    for (auto& e : doc["stages"]) {
      const int stage = e.value("stage", 0);
      const float shortest = ShortestWinOf(e);
      if (shortest <= 0) {
        std::printf("stage%d: no win found; its info file is left as it is\n", stage);
        continue;
      }
      std::string error;
      if (!WriteShortestWin(stage, shortest, &error)) {
        std::fprintf(stderr, "--write-shortest: %s\n", error.c_str());
        return 1;
      }
      std::printf("stage%d: shortestWin %.2f written to %s\n", stage, shortest,
                  Assets::PathOf("scenes/stage" + std::to_string(stage) + ".info.json").c_str());
    }
  bool loaded = !doc["stages"].empty();
  for (auto& e : doc["stages"]) loaded = loaded && !e.contains("error");
  if (!loaded) return 1;
  return CheckCurve(doc).empty() ? 0 : 3;
}

} // namespace app
