/*
 * Works out which numbered stages the build holds and what to call them on screen. Numbers filters
 * the running engine's build list again on each call, and Last takes the end of its result. Title
 * builds on Name, which prefers the name in a stage's info file and otherwise uses a generated
 * one.
 */
#include "game/StageList.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/SceneData.hpp"
#include "game/Endless.hpp"

namespace StageList {

std::vector<int> Numbers() {
  std::vector<int> out;
  const eng::ProjectSettings* settings = eng::RunningEngineSettings();
  if (!settings) return out;
  for (const std::string& name : settings->buildScenes) {
    if (name.rfind("stage", 0) != 0 || name.size() == 5) continue;
    const std::string digits = name.substr(5);
    // At most six digits, so the largest value is 999999 and std::stoi cannot overflow; a name
    // like "stage12b" is skipped.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits.size() > 6)
      continue;
    out.push_back(std::stoi(digits));
  }
  // "stage7" and "stage07" both give 7, which is kept once. std::unique drops only neighbouring
  // equals, so the sort must come first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

int Last() {
  std::vector<int> n = Numbers();
  return n.empty() ? 0 : n.back();
}

std::string Name(int stage) { return Name(stage, track::Id::Stages); }

std::string Name(int stage, track::Id t) {
  const std::string fallback = t == track::Id::Endless ? endless::Name(stage) : "Stage " + std::to_string(stage);
  const std::string rel = track::FileOf(t, stage, ".info.json");
  std::error_code ec;
  // With the error code, a failed lookup counts as no file instead of throwing.
  if (!std::filesystem::exists(eng::Assets::PathOf(rel), ec)) return fallback;
  try {
    eng::Json j = eng::SceneBuilder::ReadFile(rel);
    if (!j.isObject() || !j.contains("name") || !j["name"].isString())
      throw eng::DataError(rel + ": expected {\"name\": \"...\", \"idea\": \"...\"}");
    std::string name = j["name"].get<std::string>();
    return name.empty() ? fallback : name;
  } catch (const eng::DataError& err) {
    eng::Log::Error(std::string(err.what()) + "; the stage is shown as \"" + fallback + "\"");
    return fallback;
  }
}

std::string Title(int stage) { return Title(stage, track::Id::Stages); }

std::string Title(int stage, track::Id t) {
  const std::string plain = (t == track::Id::Endless ? "Endless " : "Stage ") + std::to_string(stage);
  const std::string name = Name(stage, t);
  // An unnamed stage 3 stays "Stage 3" instead of becoming "Stage 3 · Stage 3".
  return name == plain ? plain : plain + " \xC2\xB7 " + name;
}

} // namespace StageList
