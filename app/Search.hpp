#pragma once
// The rating's adversary: a cross-entropy search over smooth strokes (a Catmull-Rom curve
// through a few control points on the ground, cut to the stage's wall budget) that looks for
// any winning stroke and then for the shortest. Seeded restarts, each on its own, spread over
// worker processes; the number of plays it needed to find its first win is the stage's measured
// difficulty. Deterministic for a seed whatever the number of processes: the restarts are
// counted in their order, as if played one after another.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Rating.hpp"
#include "app/RatingFamilies.hpp"

namespace app {

struct SearchResult {
  int plays = 0;            // every play of every restart
  int playsToFirstWin = -1; // restarts counted in order; -1: no win within the bounds
  int restartsWon = 0;
  float shortestLength = 0; // of the shortest winning stroke (0: none)
  std::vector<eng::Vector3> shortest;
  // The shortest few winning strokes of every restart, shortest first (the shortest among them).
  std::vector<std::vector<eng::Vector3>> wins;
  bool timeBound = false; // the wall-clock bound cut the search short: the counts are lower bounds
  int failedRestarts = 0; // worker processes that gave no answer
  int errorLines = 0;
  std::string firstError;
};

// Plays one stroke through the game and says how it went.
using SearchPlayer = std::function<PlayResult(const std::vector<eng::Vector3>&)>;

// The search on a stage whose board and walkers are given; `maxPlaySeconds` is the play cap the
// player uses (it scales how long a loss took).
SearchResult SearchStrokes(const Board& board, const WalkerLayout& layout, const SearchOptions& options,
                           float maxPlaySeconds, const SearchPlayer& play);

// How good a play was for the search: above 2 a win (the shorter the better), below 1 a loss
// (the later the loss and the more walkers at rest, the better).
float SearchScore(const PlayResult& r, float strokeLength, float referenceLength, float maxPlaySeconds);

// The search's result as the rating document keeps it ("search" of a stage entry).
nlohmann::json SearchJson(const SearchResult& r, const SearchOptions& o);

// The measured difficulty of a stage entry: its search's plays to the first win, or one more
// than all its plays when it found none; -1 when the entry has no search.
int SearchDifficulty(const nlohmann::json& stageEntry);

} // namespace app
