#pragma once
// The layout rules every stage file keeps, generated or written by hand (README, "Adding a
// stage"). ReadLayout and ReadRules take what the rules need from the scenes as the engine loads
// them; Check compares and names the file, the object and the rule of every fault.
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace stage_layout {

// An object's footprint on the ground: x and z ranges of its colliders' bounds.
struct Footprint {
  std::string name;
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
};

struct Walker {
  std::string name;
  eng::Vector3 position{0};
  float radius = 0.5f; // of its collider's footprint
  bool hasAgent = false;
  float speed = 0; // its navigation agent's, units per second
  float minMove = 0.1f;
  bool onNavMesh = false; // its start is within its radius of the stage's navigation mesh
};

struct Layout {
  std::string file;               // "scenes/stage3.json"
  std::vector<Footprint> grounds; // objects tagged "Ground"
  float groundTop = 0;
  std::vector<Walker> walkers;    // MoveObject
  std::vector<Footprint> targets; // BreakableObject
  std::vector<Footprint> blocks;  // every other collider that stands above the ground
  std::string solutionFile;       // "scenes/stage3.solution.json"
  std::vector<eng::Vector3> solution;
  std::string solutionError; // why the solution could not be read
};

struct Rules {
  std::string file;   // the base scene, where the camera and the wall manager are
  std::string device; // the narrowest device profile; the view is checked at its proportions
  eng::Matrix4x4 viewProjection{1};
  float minInterval = 1;   // the wall manager's: closer points of a stroke are dropped
  float wallRadius = 0.5f; // the wall's capsule colliders
  float frameTime = 1.0f / 60;
  float clearance = 0.1f; // between a new walker and what is left of the stage before
};

// Load the scenes into the current engine (the game's types registered); each replaces the
// scene before it.
Layout ReadLayout(int stage);
// `stage`: the camera as the game places it for that stage (fitted to its board); 0: the base
// scene's camera as its file has it.
Rules ReadRules(int stage = 0);

// Every fault of `stage`, one line each; `previous` is the stage played before it (the one whose
// targets, blocks and wall are still there while it loads), or null.
std::vector<std::string> Check(const Rules& rules, const Layout& stage, const Layout* previous);

} // namespace stage_layout
