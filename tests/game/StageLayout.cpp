#include "tests/game/StageLayout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/Autoplay.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Camera.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/ui/DeviceProfiles.hpp"
#include "game/BoardCameraFit.hpp"
#include "game/BreakableObject.hpp"
#include "game/EdgeKeepers.hpp"
#include "game/MoveObject.hpp"
#include "game/MovingVase.hpp"
#include "game/wall/WallManager.hpp"
#include "game/wall/WallMesh.hpp"

using namespace eng;

namespace stage_layout {

namespace {

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::round(v * 1000) / 1000);
  return buf;
}
std::string Point(Vector3 p) { return "(" + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + ")"; }
std::string Range(const Footprint& f) {
  return "x " + Num(f.minX) + ".." + Num(f.maxX) + ", z " + Num(f.minZ) + ".." + Num(f.maxZ);
}

Footprint FootprintOf(const std::string& name, const std::vector<Ref<Collider>>& colliders) {
  Footprint f{name, std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
              std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
  for (auto& c : colliders) {
    Bounds b = c->bounds();
    f.minX = std::min(f.minX, b.min().x), f.maxX = std::max(f.maxX, b.max().x);
    f.minZ = std::min(f.minZ, b.min().z), f.maxZ = std::max(f.maxZ, b.max().z);
  }
  return f;
}

// Distance on the ground from a point to a footprint (0 inside).
float DistanceTo(const Footprint& f, float x, float z) {
  float dx = std::max({f.minX - x, 0.0f, x - f.maxX});
  float dz = std::max({f.minZ - z, 0.0f, z - f.maxZ});
  return std::sqrt(dx * dx + dz * dz);
}

float DistanceToStroke(const std::vector<Vector3>& pts, float x, float z) {
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Vector2 a(pts[i].x, pts[i].z), b(pts[i + 1].x, pts[i + 1].z), p(x, z);
    Vector2 ab = b - a;
    float len = glm::dot(ab, ab);
    float t = len == 0 ? 0 : std::clamp(glm::dot(p - a, ab) / len, 0.0f, 1.0f);
    best = std::min(best, glm::length(p - (a + t * ab)));
  }
  return best;
}

// A footprint (or a circle of `radius`) wholly inside one piece of ground.
bool OnGround(const Layout& s, float minX, float maxX, float minZ, float maxZ) {
  for (auto& g : s.grounds)
    if (minX >= g.minX - 1e-3f && maxX <= g.maxX + 1e-3f && minZ >= g.minZ - 1e-3f && maxZ <= g.maxZ + 1e-3f)
      return true;
  return false;
}

bool InView(const Rules& r, Vector3 p) {
  Vector4 c = r.viewProjection * Vector4(p, 1);
  return c.w > 0 && std::fabs(c.x) <= c.w && std::fabs(c.y) <= c.w;
}

// A walker's footprint: a circle on the ground.
bool CircleInView(const Rules& r, Vector3 c, float radius) {
  for (int i = 0; i < 16; ++i) {
    float a = static_cast<float>(i) * 3.14159265f / 8;
    if (!InView(r, c + Vector3(radius * std::cos(a), 0, radius * std::sin(a)))) return false;
  }
  return true;
}

bool FootprintInView(const Rules& r, float y, float minX, float maxX, float minZ, float maxZ) {
  for (float x : {minX, maxX})
    for (float z : {minZ, maxZ})
      if (!InView(r, {x, y, z})) return false;
  return true;
}

std::string Board(const Layout& s) {
  std::string out;
  for (auto& g : s.grounds) out += (out.empty() ? "" : "; ") + Range(g);
  return out;
}

} // namespace

Layout ReadLayout(int stage) {
  Layout s;
  const std::string name = "stage" + std::to_string(stage);
  s.file = "scenes/" + name + ".json";
  s.solutionFile = "scenes/" + name + ".solution.json";
  Scene scene = SceneManager::LoadScene(name);
  // A scene loaded at once gets its navigation mesh built here (the game builds it on arrival).
  if (!NavMesh::SceneHasMesh(scene)) NavMesh::Rebuild(scene);
  std::vector<std::pair<const MoveObject*, Vector3>> starts;
  for (auto& m : FindObjectsOfType<MoveObject>()) starts.push_back({m.Get(), m->transform().position()});
  // Colliders join the physics world, and report their bounds, from the first step on.
  Engine::Get().RunFrames(1);

  std::vector<GameObject*> claimed; // walkers, targets and ground, with their children
  auto claimedBy = [&](GameObject& o) {
    for (Transform* t = &o.transform(); t; t = t->parent())
      if (std::find(claimed.begin(), claimed.end(), &t->gameObject()) != claimed.end()) return true;
    return false;
  };
  // The ground: the colliders of the objects tagged "Ground" (and of their children).
  std::vector<std::pair<GameObject*, std::vector<Ref<Collider>>>> grounds;
  for (auto& c : FindObjectsOfType<Collider>()) {
    for (Transform* t = &c->transform(); t; t = t->parent()) {
      if (t->gameObject().tag() != "Ground") continue;
      auto it = std::find_if(grounds.begin(), grounds.end(), [&](auto& g) { return g.first == &t->gameObject(); });
      if (it == grounds.end())
        grounds.push_back({&t->gameObject(), {c}});
      else
        it->second.push_back(c);
      break;
    }
  }
  s.groundTop = grounds.empty() ? 0 : std::numeric_limits<float>::lowest();
  for (auto& [o, colliders] : grounds) {
    s.grounds.push_back(FootprintOf(o->name(), colliders));
    for (auto& c : colliders) s.groundTop = std::max(s.groundTop, c->bounds().max().y);
    claimed.push_back(o);
  }
  for (auto& [m, start] : starts) {
    GameObject& o = m->gameObject();
    Walker w;
    w.name = o.name();
    w.position = start;
    w.minMove = m->MinMove;
    if (Ref<Collider> c = o.GetComponent<Collider>()) w.radius = c->bounds().extents.x;
    if (Ref<NavMeshAgent> a = o.GetComponent<NavMeshAgent>()) {
      w.hasAgent = true;
      w.speed = a->speed;
    }
    // The mesh keeps an agent's radius (and a cell) from edges and blocks; an agent that starts
    // off it is placed on its nearest point, a start inside a block is farther than a radius.
    NavMeshHit hit;
    w.onNavMesh = NavMesh::SamplePosition(w.position, hit, 2.0f, nav::kAllAreas) &&
                  glm::length(Vector2(hit.position.x - w.position.x, hit.position.z - w.position.z)) <= w.radius;
    s.walkers.push_back(w);
    claimed.push_back(&o);
  }
  for (auto& b : FindObjectsOfType<BreakableObject>()) {
    GameObject& o = b->gameObject();
    // Only the colliders in the physics world (a moving vase's trigger is off until its play).
    auto colliders = o.GetComponentsInChildren<Collider>();
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(), [](auto& c) { return !c->enabled(); }),
                    colliders.end());
    Vector3 p = o.transform().position();
    Footprint f = colliders.empty() ? Footprint{o.name(), p.x, p.x, p.z, p.z} : FootprintOf(o.name(), colliders);
    // A moving vase may stand anywhere along its track when the stage ends.
    if (Ref<MovingVase> m = o.GetComponent<MovingVase>()) {
      f.minX = std::min(f.minX, f.minX + m->Offset.x), f.maxX = std::max(f.maxX, f.maxX + m->Offset.x);
      f.minZ = std::min(f.minZ, f.minZ + m->Offset.z), f.maxZ = std::max(f.maxZ, f.maxZ + m->Offset.z);
    }
    s.targets.push_back(f);
    claimed.push_back(&o);
  }
  // The board's edge keepers leave the physics world when the next stage's come in, so they are
  // no blocks for the stage after this one.
  for (auto& k : FindObjectsOfType<EdgeKeepers>()) claimed.push_back(&k->gameObject());
  for (auto& c : FindObjectsOfType<Collider>()) {
    GameObject& o = c->gameObject();
    if (claimedBy(o) || !c->enabled() || c->isTrigger || c->bounds().max().y <= s.groundTop + 0.05f) continue;
    s.blocks.push_back(FootprintOf(o.name(), {c}));
  }

  try {
    for (auto& p : app::LoadSolution(stage)) s.solution.emplace_back(p[0], p[1], p[2]);
  } catch (const std::exception& e) {
    s.solutionError = e.what();
  }
  return s;
}

Rules ReadRules(int stage) {
  Rules r;
  const std::string base = Engine::Get().settings().buildScenes.at(0);
  r.file = "scenes/" + base + ".json";
  // The narrowest screen the game is made for sees the least of the board.
  const DeviceProfile* narrowest = nullptr;
  for (auto& p : DeviceProfiles::All())
    if (!narrowest || p.width * narrowest->height < narrowest->width * p.height) narrowest = &p;
  const int w = Screen::width(), h = Screen::height();
  Screen::SetSize(narrowest->width, narrowest->height);
  r.device = narrowest->name;
  if (stage > 0) {
    // The stage with the base scene beside it, as the game has them: the camera fits itself to
    // the stage's board once the stage is in place (and the user interface is laid out).
    SceneManager::LoadScene("stage" + std::to_string(stage));
    SceneManager::SetActiveScene(SceneManager::LoadScene(base, LoadSceneMode::Additive));
    Engine::Get().RunFrames(3);
    if (Ref<BoardCameraFit> fit = FindObjectOfType<BoardCameraFit>()) fit->Fit();
  } else {
    SceneManager::LoadScene(base);
  }
  if (Ref<WallManager> wm = FindObjectOfType<WallManager>()) {
    r.minInterval = wm->MinInterval;
    if (wm->WallTemplate) r.wallRadius = wm->WallTemplate->ColliderRadius;
  }
  r.frameTime = Engine::Get().config().frameTime;
  if (Camera* cam = Camera::main()) r.viewProjection = cam->viewProjectionMatrix();
  Screen::SetSize(w, h);
  return r;
}

std::vector<std::string> Check(const Rules& r, const Layout& s, const Layout* previous) {
  std::vector<std::string> out;
  auto fault = [&](const std::string& object, const std::string& rule) {
    out.push_back(s.file + ": object '" + object + "': " + rule);
  };
  const std::string view = "out of the camera's view (" + r.file + ", on " + r.device + ")";

  if (s.grounds.empty())
    out.push_back(s.file + ": no ground: the board is the colliders of the objects tagged \"Ground\"");
  if (s.walkers.empty()) out.push_back(s.file + ": no walker (an object with a MoveObject)");
  if (s.targets.empty()) out.push_back(s.file + ": no target (an object with a BreakableObject): a tap could not lose");

  for (auto& w : s.walkers) {
    const Vector3 p = w.position;
    const float x0 = p.x - w.radius, x1 = p.x + w.radius, z0 = p.z - w.radius, z1 = p.z + w.radius;
    if (!s.grounds.empty() && !OnGround(s, x0, x1, z0, z1))
      fault(w.name, "walker off the board: it stands at " + Point(p) + " with radius " + Num(w.radius) +
                        ", the ground is " + Board(s));
    else if (!s.grounds.empty() && !w.onNavMesh)
      fault(w.name, "walker off the navigation mesh: it starts at " + Point(p) +
                        ", more than its radius from the mesh (inside a block, or the ground is no NavMeshSource)");
    if (!w.hasAgent)
      fault(w.name, "walker without a NavMeshAgent");
    else if (w.speed <= std::round(w.minMove / r.frameTime * 1000) / 1000)
      fault(w.name, "walker too slow: speed " + Num(w.speed) + " must be above MinMove " + Num(w.minMove) + " x " +
                        Num(1 / r.frameTime) + " frames/s = " + Num(w.minMove / r.frameTime) +
                        " (slower, it moves less than MinMove a frame and comes to rest by itself)");
    if (!CircleInView(r, Vector3(p.x, s.groundTop, p.z), w.radius)) fault(w.name, "walker at " + Point(p) + " " + view);
  }
  for (auto& t : s.targets) {
    if (!s.grounds.empty() && !OnGround(s, t.minX, t.maxX, t.minZ, t.maxZ))
      fault(t.name, "target off the board: it covers " + Range(t) + ", the ground is " + Board(s));
    if (!FootprintInView(r, s.groundTop, t.minX, t.maxX, t.minZ, t.maxZ))
      fault(t.name, "target at " + Range(t) + " " + view);
  }

  // The solution: world points on the ground, in view, each at least MinInterval from the one
  // before (the wall manager drops closer points, so the game would see another stroke).
  auto solution = [&](const std::string& rule) { out.push_back(s.solutionFile + ": " + rule); };
  if (!s.solutionError.empty())
    solution(s.solutionError);
  else if (s.solution.size() < 2)
    solution("a solution needs two points or more (a tap is its first point)");
  for (size_t i = 0; i < s.solution.size(); ++i) {
    const Vector3 p = s.solution[i];
    const std::string at = "point " + std::to_string(i + 1) + " " + Point(p);
    if (std::fabs(p.y - s.groundTop) > 0.05f)
      solution(at + ": not on the ground (top at y " + Num(s.groundTop) + "); points are world points [x, y, z]");
    else if (!s.grounds.empty() && !OnGround(s, p.x, p.x, p.z, p.z))
      solution(at + ": off the board (" + Board(s) + ")");
    if (!InView(r, p)) solution(at + ": " + view + ", so it cannot be drawn");
    if (i > 0) {
      float d = glm::length(p - s.solution[i - 1]);
      if (d < r.minInterval)
        solution(at + ": " + Num(d) + " from the point before, less than the wall manager's MinInterval " +
                 Num(r.minInterval) + " (" + r.file + "): the game drops it");
    }
  }

  // While a stage loads, the stage before it (or, on a restart, the old copy of this one) and its
  // wall are still in the physics world; only the old walkers' colliders are off. A new walker
  // that starts against an old target breaks it, against a block or the wall it is shoved.
  for (auto& w : s.walkers) {
    auto check = [&](const std::string& what, float gap, const std::string& why) {
      // A start exactly at the clearance keeps the rule: bounds are floats, so allow their rounding.
      if (gap < r.clearance - 1e-3f)
        fault(w.name, "walker starts against " + what + " (clearance " + Num(gap) + ", needs " + Num(r.clearance) +
                          "): " + why);
    };
    const float x = w.position.x, z = w.position.z;
    if (previous) {
      const std::string prev = previous->file;
      const std::string why = "while this stage loads, " + prev + " is still in the physics world";
      for (auto& t : previous->targets)
        check("target '" + t.name + "' of " + prev, DistanceTo(t, x, z) - w.radius, why);
      for (auto& b : previous->blocks) check("block '" + b.name + "' of " + prev, DistanceTo(b, x, z) - w.radius, why);
      if (previous->solution.size() >= 2)
        check("the solution wall of " + prev, DistanceToStroke(previous->solution, x, z) - r.wallRadius - w.radius,
              why);
    }
    if (s.solution.size() >= 2)
      check("its own solution wall", DistanceToStroke(s.solution, x, z) - r.wallRadius - w.radius,
            "a restart loads this stage beside its old copy, whose wall is still in the physics world");
  }
  return out;
}

} // namespace stage_layout
