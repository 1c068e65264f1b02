/*
 * Builds a private copy of the asset tree that a test may alter. The constructor fills root_, and
 * the other methods change files under it: SetInfo and AddPack read a stage's name and idea with
 * ReadJson and store their results through Write. A file that cannot be opened or written ends in
 * an exception.
 */
#include "tests/common/ScratchAssets.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/Assets.hpp"

namespace testing_support {

namespace {
nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return nlohmann::json::parse(in);
}
} // namespace

ScratchAssets::ScratchAssets() {
  const std::filesystem::path from = eng::Assets::FindDir(std::getenv("QUORVEL_ASSETS"), {});
  std::filesystem::copy(from, root_.path(), std::filesystem::copy_options::recursive);
  // AddPack relies on this folder being gone: copy_file refuses a target that already exists.
  std::filesystem::remove_all(root_.path() / "endless");
}

void ScratchAssets::Write(const std::string& relative, const std::string& text) const {
  const std::filesystem::path file = root_.path() / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void ScratchAssets::SetInfo(int stage, const nlohmann::json& fields) const {
  const std::string rel = "scenes/stage" + std::to_string(stage) + ".info.json";
  const nlohmann::json old = ReadJson(root_.path() / rel);
  // The fields are laid over this base afterwards, so a name or idea given there wins over the old
  // one.
  nlohmann::json info = {{"name", old.value("name", "")}, {"idea", old.value("idea", "")}};
  for (auto it = fields.begin(); it != fields.end(); ++it) info[it.key()] = it.value();
  Write(rel, info.dump());
}

void ScratchAssets::AddPack(const std::vector<int>& sources, const nlohmann::json& info) const {
  nlohmann::json stages = nlohmann::json::array();
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string from = "scenes/stage" + std::to_string(sources[i]);
    // Pack stages count from 1: sources {4, 2} make endless1 from stage4 and endless2 from stage2.
    const std::string to = "endless/endless" + std::to_string(i + 1);
    std::filesystem::create_directories(root_.path() / "endless");
    std::filesystem::copy_file(root_.path() / (from + ".json"), root_.path() / (to + ".json"));
    std::filesystem::copy_file(root_.path() / (from + ".solution.json"), root_.path() / (to + ".solution.json"));
    const nlohmann::json hand = ReadJson(root_.path() / (from + ".info.json"));
    const std::string name = "Copy " + std::to_string(i + 1) + " of " + hand.value("name", "");
    nlohmann::json mine = {{"name", name}, {"idea", hand.value("idea", "")}, {"difficulty", i + 1},
                           {"elements", {"walker"}}, {"seed", 7}};
    // What the caller gives in info reaches this info file alone; the entry for pack.json below
    // keeps the generated name, the difficulty i + 1 and the walker element.
    for (auto it = info.begin(); it != info.end(); ++it) mine[it.key()] = it.value();
    Write(to + ".info.json", mine.dump());
    stages.push_back({{"scene", "endless" + std::to_string(i + 1)}, {"name", name}, {"difficulty", i + 1},
                      {"elements", {"walker"}}});
  }
  Write("endless/pack.json",
        nlohmann::json{{"version", 1}, {"seed", 7}, {"count", sources.size()}, {"stages", stages}}.dump());
}

} // namespace testing_support
