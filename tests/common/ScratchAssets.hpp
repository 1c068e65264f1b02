#pragma once
// A copy of the project's assets in a temporary folder, for tests whose figures must not follow
// the shipped data files: a stage's info file written with the thresholds the test needs, or a
// small Endless pack made from hand-made stages.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/common/EngineFixture.hpp"

namespace testing_support {

class ScratchAssets {
public:
  // Copies the assets the tests run on (QUORVEL_ASSETS, else the build's own); without a pack.
  ScratchAssets();
  std::string dir() const { return root_.path().string(); }
  void Write(const std::string& relative, const std::string& text) const;
  // Hand-made stage N's info file: its name and idea kept, every other field replaced by `fields`
  // (so a shortestWin written by the rating is gone unless given here).
  void SetInfo(int stage, const nlohmann::json& fields = nlohmann::json::object()) const;
  // An Endless pack in endless/: pack stage N is a copy of hand-made stage sources[N - 1] (scene
  // and solution) with an info file named "Copy <N> of <its name>" and the figures in `info`.
  void AddPack(const std::vector<int>& sources, const nlohmann::json& info = nlohmann::json::object()) const;

private:
  TempDir root_;
};

} // namespace testing_support
