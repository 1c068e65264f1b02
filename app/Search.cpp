#include "app/Search.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using namespace eng;

namespace app {
namespace {

using Path = std::vector<Vector2>;
using Clock = std::chrono::steady_clock;

// What one restart found.
struct RestartResult {
  int plays = 0;
  int firstWin = -1; // plays of this restart up to and with its first win
  float shortestLength = 0;
  std::vector<Vector3> shortest;
  std::vector<std::vector<Vector3>> wins; // the shortest few, shortest first
  bool timeBound = false;
  int errorLines = 0;
  std::string firstError;
};

constexpr size_t kWinsKept = 8;

// Keeps `stroke` among the shortest kWinsKept of `wins` (shortest first).
void KeepWin(std::vector<std::vector<Vector3>>& wins, const std::vector<Vector3>& stroke) {
  const float len = StrokeLength(stroke);
  auto at = std::find_if(wins.begin(), wins.end(), [&](const std::vector<Vector3>& w) { return StrokeLength(w) > len; });
  if (static_cast<size_t>(at - wins.begin()) >= kWinsKept) return;
  wins.insert(at, stroke);
  if (wins.size() > kWinsKept) wins.pop_back();
}

nlohmann::json PointsJson(const std::vector<Vector3>& s) {
  nlohmann::json pts = nlohmann::json::array();
  for (auto& p : s) pts.push_back({p.x, p.z});
  return pts;
}

std::vector<Vector3> PointsOf(const nlohmann::json& j) {
  std::vector<Vector3> s;
  for (auto& p : j) s.emplace_back(p[0].get<float>(), 0, p[1].get<float>());
  return s;
}

nlohmann::json ToJson(const RestartResult& r) {
  nlohmann::json wins = nlohmann::json::array();
  for (auto& w : r.wins) wins.push_back(PointsJson(w));
  return {{"plays", r.plays},           {"firstWin", r.firstWin},     {"shortestLength", r.shortestLength},
          {"shortest", PointsJson(r.shortest)}, {"wins", wins},     {"timeBound", r.timeBound},
          {"errorLines", r.errorLines}, {"firstError", r.firstError}};
}

RestartResult FromJson(const nlohmann::json& j) {
  RestartResult r;
  r.plays = j.at("plays").get<int>();
  r.firstWin = j.at("firstWin").get<int>();
  r.shortestLength = j.at("shortestLength").get<float>();
  r.shortest = PointsOf(j.at("shortest"));
  for (auto& w : j.at("wins")) r.wins.push_back(PointsOf(w));
  r.timeBound = j.at("timeBound").get<bool>();
  r.errorLines = j.at("errorLines").get<int>();
  r.firstError = j.at("firstError").get<std::string>();
  return r;
}

// The stroke a parameter vector stands for: the smooth curve through its control points, its
// longest stretch over the ground, cut to the budget (as the game would cut it).
std::vector<Vector3> StrokeOf(const std::vector<float>& theta, const Board& board, float budget) {
  Path ctl;
  for (size_t i = 0; i + 1 < theta.size(); i += 2) ctl.emplace_back(theta[i], theta[i + 1]);
  const Path on = LongestStretchOnBoard(board, SmoothThrough(ctl));
  std::vector<Vector3> s;
  for (auto& p : on) s.emplace_back(p.x, 0, p.y);
  if (s.empty()) s.emplace_back(ctl.front().x, 0, ctl.front().y);
  return budget > 0 ? CutToLength(s, budget) : s;
}

RestartResult RunRestart(int restart, const Board& board, const WalkerLayout& l, const SearchOptions& o,
                         float maxPlaySeconds, const SearchPlayer& play, Clock::time_point deadline) {
  RestartResult out;
  std::mt19937 rng(o.seed * 2654435761u + static_cast<uint32_t>(restart) * 40503u + 17u);
  std::normal_distribution<float> gauss(0, 1);
  const Board::Piece e = board.Extent();
  const Vector2 lo(e.xMin, e.zMin), hi(e.xMax, e.zMax), size = hi - lo;
  const float reference = l.budget > 0 ? l.budget : 2 * (size.x + size.y);
  // Where a restart begins, by turns: a curve through points just in front of the walkers (a
  // chain of blocks), a closed curve round them (a pen), and points anywhere on the ground.
  const int kind = restart % 3;
  std::uniform_real_distribution<float> u01(0, 1);
  Path start;
  if (kind == 0 && !l.walkers.empty()) {
    // Across the way of each group of walkers: two points a little in
    // front of it, one each side (one point a group when there are many), the groups nearest
    // next first (the first restart) or in a random order.
    // Walkers in one group: close together and heading the same way.
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < l.walkers.size(); ++i) {
      const Vector2 di = WalkerAhead(l, i, 1.5f).dir;
      auto same = std::find_if(groups.begin(), groups.end(), [&](const std::vector<size_t>& g) {
        return std::all_of(g.begin(), g.end(), [&](size_t j) {
          return glm::length(l.walkers[i] - l.walkers[j]) < 2.5f && glm::dot(di, WalkerAhead(l, j, 1.5f).dir) > 0.7f;
        });
      });
      if (same == groups.end()) groups.push_back({i});
      else same->push_back(i);
    }
    std::vector<Vector2> at, across;
    for (auto& g : groups) {
      Vector2 c(0), ahead(0), dir(0);
      for (size_t i : g) c += l.walkers[i];
      c /= static_cast<float>(g.size());
      float reach = 0;
      const float d = 1.0f + 1.5f * u01(rng);
      for (size_t i : g) {
        reach = std::max(reach, glm::length(l.walkers[i] - c));
        const OnPath p = WalkerAhead(l, i, d);
        ahead += p.at;
        dir += p.dir;
      }
      dir = glm::length(dir) > 1e-3f ? glm::normalize(dir) : Vector2(0, 1);
      at.push_back(ahead / static_cast<float>(g.size()));
      across.push_back(Vector2(-dir.y, dir.x) * (reach + 1.2f));
    }
    std::vector<size_t> order;
    std::vector<bool> used(at.size(), false);
    size_t cur = 0;
    for (size_t k = 0; k < at.size(); ++k) {
      order.push_back(cur);
      used[cur] = true;
      size_t next = at.size();
      for (size_t j = 0; j < at.size(); ++j)
        if (!used[j] && (next == at.size() || glm::length(at[j] - at[cur]) < glm::length(at[next] - at[cur])))
          next = j;
      cur = next;
    }
    if (restart >= 3) std::shuffle(order.begin(), order.end(), rng);
    for (size_t i : order) {
      if (at.size() > 5) {
        start.push_back(at[i]);
        continue;
      }
      // Drawn from the side nearer the last point.
      Vector2 a = at[i] + across[i], b = at[i] - across[i];
      if (!start.empty() && glm::length(b - start.back()) < glm::length(a - start.back())) std::swap(a, b);
      start.push_back(a);
      start.push_back(b);
    }
  } else if (kind == 1 && !l.walkers.empty()) {
    Vector2 c(0);
    for (auto& p : l.walkers) c += p;
    c /= static_cast<float>(l.walkers.size());
    float reach = 0;
    for (auto& p : l.walkers) reach = std::max(reach, glm::length(p - c));
    const float r = reach + 1.0f + 1.5f * u01(rng), a0 = u01(rng) * 6.2832f;
    for (int i = 0; i <= 5; ++i) {
      const float a = a0 + static_cast<float>(i) * 6.2832f / 5 + (i == 5 ? 0.3f : 0.0f);
      start.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
  } else {
    for (int i = 0; i < 4; ++i) start.push_back(lo + Vector2(u01(rng) * size.x, u01(rng) * size.y));
  }
  // Never more than a few control points: long chains keep their first ten.
  if (start.size() > 10) start.resize(10);
  const size_t dims = 2 * start.size();
  std::vector<float> mean(dims), sigma(dims);
  const float spread = kind == 2 ? std::max(1.5f, std::min(size.x, size.y) / 4) : 0.75f;
  for (size_t d = 0; d < dims; ++d) {
    mean[d] = d % 2 ? start[d / 2].y : start[d / 2].x;
    sigma[d] = spread;
  }
  auto clampDim = [&](size_t d, float v) { return d % 2 ? std::clamp(v, lo.y, hi.y) : std::clamp(v, lo.x, hi.x); };
  const int pop = std::max(2, o.population), elite = std::clamp(o.elite, 1, pop);
  while (out.plays < o.playsPerRestart) {
    std::vector<std::pair<float, std::vector<float>>> gen;
    for (int i = 0; i < pop && out.plays < o.playsPerRestart; ++i) {
      if (o.secondsPerStage > 0 && Clock::now() > deadline) {
        out.timeBound = true;
        return out;
      }
      std::vector<float> theta(dims);
      for (size_t d = 0; d < dims; ++d) theta[d] = clampDim(d, mean[d] + sigma[d] * gauss(rng));
      const std::vector<Vector3> stroke = StrokeOf(theta, board, l.budget);
      const PlayResult r = play(stroke);
      ++out.plays;
      if (r.errorLines && out.firstError.empty()) out.firstError = r.firstError;
      out.errorLines += r.errorLines;
      const float len = StrokeLength(stroke);
      if (r.result == "Win") {
        if (out.firstWin < 0) out.firstWin = out.plays;
        KeepWin(out.wins, stroke);
        if (out.shortest.empty() || len < out.shortestLength) {
          out.shortest = stroke;
          out.shortestLength = len;
        }
      }
      gen.emplace_back(SearchScore(r, len, reference, maxPlaySeconds), std::move(theta));
    }
    if (static_cast<int>(gen.size()) < elite) break;
    std::stable_sort(gen.begin(), gen.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (size_t d = 0; d < dims; ++d) {
      float m = 0, v = 0;
      for (int i = 0; i < elite; ++i) m += gen[static_cast<size_t>(i)].second[d];
      m /= static_cast<float>(elite);
      for (int i = 0; i < elite; ++i) v += std::pow(gen[static_cast<size_t>(i)].second[d] - m, 2.0f);
      const float sd = std::sqrt(v / static_cast<float>(elite));
      mean[d] = 0.7f * m + 0.3f * mean[d];
      // Keep looking nearby: the spread never falls below a third of a unit.
      sigma[d] = std::max(0.33f, 0.7f * sd + 0.3f * sigma[d]);
    }
  }
  return out;
}

// Runs restarts `first`, `first + step`, ... and returns their results as JSON, by restart.
nlohmann::json RunShare(int first, int step, const Board& board, const WalkerLayout& l, const SearchOptions& o,
                        float maxPlaySeconds, const SearchPlayer& play, Clock::time_point deadline) {
  nlohmann::json out = nlohmann::json::object();
  for (int r = first; r < o.restarts; r += step)
    out[std::to_string(r)] = ToJson(RunRestart(r, board, l, o, maxPlaySeconds, play, deadline));
  return out;
}

} // namespace

float SearchScore(const PlayResult& r, float strokeLength, float referenceLength, float maxPlaySeconds) {
  if (r.result == "Win") return 2 + std::max(0.0f, 1 - strokeLength / std::max(1.0f, referenceLength));
  const float cap = std::max(1.0f, maxPlaySeconds * 60);
  const float lasted = std::clamp(static_cast<float>(r.playFrames) / cap, 0.0f, 1.0f);
  const float resting = r.walkers ? static_cast<float>(r.walkersAtRest) / static_cast<float>(r.walkers) : 0.0f;
  return 0.3f * lasted + 0.2f * resting + 0.5f * (1 - r.walked);
}

SearchResult SearchStrokes(const Board& board, const WalkerLayout& layout, const SearchOptions& o,
                           float maxPlaySeconds, const SearchPlayer& play) {
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(std::max(0.0, o.secondsPerStage) * 1000));
  std::vector<nlohmann::json> byRestart(static_cast<size_t>(std::max(0, o.restarts)));
  const int jobs = std::clamp(o.jobs, 1, std::max(1, o.restarts));
  SearchResult out;
  auto collect = [&](const nlohmann::json& share) {
    for (auto& [k, v] : share.items()) byRestart[static_cast<size_t>(std::stoi(k))] = v;
  };
  if (jobs == 1) {
    collect(RunShare(0, 1, board, layout, o, maxPlaySeconds, play, deadline));
  } else {
    // Each worker plays every jobs-th restart and writes its results to a file of its own.
    std::fflush(nullptr);
    std::vector<std::pair<pid_t, std::string>> workers;
    for (int j = 0; j < jobs; ++j) {
      std::string name = (std::filesystem::temp_directory_path() / "wallbreak-search-XXXXXX").string();
      const int fd = mkstemp(name.data());
      if (fd < 0) continue;
      close(fd);
      const pid_t pid = fork();
      if (pid == 0) {
        int code = 0;
        try {
          std::ofstream f(name);
          f << RunShare(j, jobs, board, layout, o, maxPlaySeconds, play, deadline).dump();
          code = f ? 0 : 1;
        } catch (...) {
          code = 1;
        }
        std::fflush(nullptr);
        _exit(code); // no exit handlers: they belong to the parent
      }
      if (pid < 0) {
        // No process to spare: this share runs here.
        collect(RunShare(j, jobs, board, layout, o, maxPlaySeconds, play, deadline));
        std::remove(name.c_str());
        continue;
      }
      workers.emplace_back(pid, name);
    }
    for (auto& [pid, file] : workers) {
      int status = 0;
      waitpid(pid, &status, 0);
      try {
        std::ifstream f(file);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && f) collect(nlohmann::json::parse(f));
      } catch (const std::exception&) {
        // Counted below as a restart without an answer.
      }
      std::remove(file.c_str());
    }
  }
  // The restarts in their order, as if one ran after another: plays to the first win are every
  // play of the restarts before the first that won, then that one's plays to its win.
  int before = 0;
  for (auto& j : byRestart) {
    if (j.is_null()) {
      ++out.failedRestarts;
      continue;
    }
    const RestartResult r = FromJson(j);
    out.plays += r.plays;
    out.timeBound = out.timeBound || r.timeBound;
    out.errorLines += r.errorLines;
    if (out.firstError.empty()) out.firstError = r.firstError;
    for (auto& w : r.wins) KeepWin(out.wins, w);
    if (r.firstWin >= 0) {
      ++out.restartsWon;
      if (out.playsToFirstWin < 0) out.playsToFirstWin = before + r.firstWin;
      if (out.shortest.empty() || r.shortestLength < out.shortestLength) {
        out.shortest = r.shortest;
        out.shortestLength = r.shortestLength;
      }
    }
    before += r.plays;
  }
  return out;
}

nlohmann::json SearchJson(const SearchResult& r, const SearchOptions& o) {
  nlohmann::json pts = nlohmann::json::array();
  for (auto& p : r.shortest) pts.push_back({std::round(p.x * 1000) / 1000, std::round(p.z * 1000) / 1000});
  nlohmann::json j = {{"plays", r.plays},
                      {"playsToFirstWin", r.playsToFirstWin},
                      {"restarts", o.restarts},
                      {"restartsWon", r.restartsWon},
                      {"playsPerRestart", o.playsPerRestart},
                      {"shortestLength", std::round(r.shortestLength * 100) / 100},
                      {"shortest", pts},
                      {"timeBound", r.timeBound}};
  if (r.failedRestarts) j["failedRestarts"] = r.failedRestarts;
  return j;
}

int SearchDifficulty(const nlohmann::json& e) {
  if (!e.contains("search") || !e["search"].is_object()) return -1;
  const nlohmann::json& s = e["search"];
  const int first = s.value("playsToFirstWin", -1);
  return first >= 0 ? first : s.value("plays", 0) + 1;
}

} // namespace app
