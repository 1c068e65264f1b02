#pragma once
// Stages made from a seed: a layout of the game's own elements (walkers plain or going around
// walls, vases standing or moving along a track, blocks, water, timed gates) on the standard
// board; app/StageScene.hpp writes it as a scene in the hand-made stages' format. Deterministic:
// the same seed gives the same layout and the same bytes. Whether a layout is a stage is the
// certification's call (app/Certify.hpp); the layout rules are checked here.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace app {

// The elements as the info files name them.
const std::vector<std::string>& ElementNames(); // "walker", "aroundWalker", "water", "movingVase", "gate", "block"

// The elements in the order the hand-made stages of the build list first use them ("walker"
// first); elements no hand-made stage uses come last in ElementNames() order. Read from the
// assets once.
const std::vector<std::string>& ElementOrder();

struct Layout {
  struct Walker {
    eng::Vector2 at;
    float speed = 9;
    bool around = false; // goes around walls (WallAvoider)
  };
  struct Vase {
    eng::Vector2 at;
    eng::Vector2 move{0}; // the far end of its track, from `at`; zero: it stands
    float speed = 0;
  };
  struct Box {
    eng::Vector2 at, size;
    float open = 0; // a gate's seconds after the lift
  };
  std::vector<Walker> walkers;
  std::vector<Vase> vases;
  std::vector<Box> blocks, water, gates;
  float budget = 0; // the wall budget; 0: none
  float clock = 12; // the survival clock's seconds
  // The elements it uses, in ElementNames() order.
  std::vector<std::string> Elements() const;
};

// The standard board: 12 wide (x -6..6), 22 deep (z -10..12).
constexpr float kBoardHalfWidth = 6, kBoardZMin = -10, kBoardZMax = 12;

// A layout for a seed. `newest` (an index into ElementOrder(), or -1: chosen by the seed) is the
// latest-taught element it must use; it uses no element taught after it.
Layout GenerateLayout(uint32_t seed, int newest = -1);

// What breaks the layout rules: everything on the board (vases and their tracks wholly), walkers
// clear of one another, of vases, tracks, blocks, gates and water, vases clear of blocks, gates
// and water and apart, at least one walker and one vase. Empty when it keeps them.
std::vector<std::string> LayoutProblems(const Layout& layout);

// A stage's name and idea from its seed and layout ("name" at most 18 characters).
std::string StageName(uint32_t seed);
std::string StageIdea(const Layout& layout);

} // namespace app
