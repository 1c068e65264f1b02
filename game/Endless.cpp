/*
 * Reads and checks the pack of generated stages, hands its scenes to the engine on request, picks
 * the stage of the day and records progress. Shipped keeps the parsed pack in static storage;
 * Count, Name and the stage of the day go through it, so a changed file shows at their next call.
 * Stage numbers start at 1 and list indexes at 0. Progress keys hold just the stage number, so
 * progress belongs to a place in the pack, not to the scene found there.
 */
#include "game/Endless.hpp"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>

#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/SceneDescription.hpp"
#include "game/Stars.hpp"
#include "game/Track.hpp"

using namespace eng;

namespace endless {

namespace {
// Reads a required whole number. `where` is a prefix such as "stage 3: ", or empty for a field of
// the document itself, so the error points at the faulty entry.
int64_t IntField(const Json& j, const std::string& file, const std::string& where, const char* key) {
  if (!j.contains(key) || !j[key].isNumberInteger())
    throw DataError(file + ": " + where + "\"" + key + "\" is missing or not a whole number");
  return j[key].get<int64_t>();
}
} // namespace

// Builds the pack entry by entry and throws DataError at the first fault, so a caller gets a
// complete pack or none. Optional fields keep their defaults when absent, but a wrong type is
// still an error.
Pack ParsePack(const Json& doc, const std::string& file) {
  if (!doc.isObject()) throw DataError(file + ": expected an object {\"version\": 1, \"count\": N, \"stages\": [...]}");
  const int64_t version = IntField(doc, file, "", "version");
  if (version != 1) throw DataError(file + ": \"version\" " + std::to_string(version) + " is not one this game reads (1)");
  Pack pack;
  if (doc.contains("seed")) pack.seed = IntField(doc, file, "", "seed");
  const int64_t count = IntField(doc, file, "", "count");
  if (!doc.contains("stages") || !doc["stages"].isArray()) throw DataError(file + ": \"stages\" is missing or not a list");
  const Json& stages = doc["stages"];
  if (count != static_cast<int64_t>(stages.size()))
    throw DataError(file + ": \"count\" is " + std::to_string(count) + " but \"stages\" has " +
                    std::to_string(stages.size()) + " entries");
  for (size_t i = 0; i < stages.size(); ++i) {
    const Json& s = stages[i];
    const std::string where = "stage " + std::to_string(i + 1) + ": ";
    if (!s.isObject()) throw DataError(file + ": " + where + "not an object");
    Entry e;
    // The scene name is derived from the entry's place, so the third entry must say "endless3".
    // Reordering entries without renaming them is therefore refused.
    const std::string scene = track::SceneName(track::Id::Endless, static_cast<int>(i + 1));
    if (!s.contains("scene") || !s["scene"].isString() || s["scene"].get<std::string>() != scene)
      throw DataError(file + ": " + where + "\"scene\" must be \"" + scene + "\"");
    e.scene = scene;
    if (s.contains("name")) {
      if (!s["name"].isString()) throw DataError(file + ": " + where + "\"name\" is not a text");
      e.name = s["name"].get<std::string>();
    }
    if (s.contains("difficulty")) e.difficulty = static_cast<int>(IntField(s, file, where, "difficulty"));
    if (s.contains("elements")) {
      if (!s["elements"].isArray()) throw DataError(file + ": " + where + "\"elements\" is not a list");
      for (size_t k = 0; k < s["elements"].size(); ++k) {
        if (!s["elements"][k].isString()) throw DataError(file + ": " + where + "an element is not a text");
        e.elements.push_back(s["elements"][k].get<std::string>());
      }
    }
    pack.stages.push_back(std::move(e));
  }
  return pack;
}

// The reference is to a static that a later call may refill, so don't keep references to its
// entries across calls that can reach Shipped again.
const Pack& Shipped() {
  // Read again when the assets folder or the file changes (a test's own assets, a new pack).
  static Pack pack;
  static std::string readFrom;
  static bool readExisting = false;
  static std::filesystem::file_time_type readAt;
  static std::uintmax_t readSize = 0;
  const std::string full = Assets::PathOf(kPackFile);
  std::error_code ec;
  const bool exists = std::filesystem::exists(full, ec);
  const std::filesystem::file_time_type at = exists ? std::filesystem::last_write_time(full, ec) : std::filesystem::file_time_type{};
  // The size too: where file times are coarse (the web page's file system counts seconds), a
  // file written again within the same second still shows.
  const std::uintmax_t size = exists ? std::filesystem::file_size(full, ec) : 0;
  if (full == readFrom && exists == readExisting && at == readAt && size == readSize) return pack;
  // The file's state is remembered before parsing. A broken pack thus fails once and then reads as
  // empty until the file changes, instead of being parsed and logged again on each call.
  readFrom = full;
  readExisting = exists;
  readAt = at;
  readSize = size;
  pack = Pack{};
  if (!exists) return pack;
  try {
    pack = ParsePack(SceneBuilder::ReadFile(kPackFile), kPackFile);
  } catch (const DataError& err) {
    Log::Error(std::string(err.what()) + "; the Endless track is not shown");
    pack = Pack{};
  }
  return pack;
}

int Count() { return static_cast<int>(Shipped().stages.size()); }

std::string Name(int stage) {
  const Pack& p = Shipped();
  if (stage >= 1 && stage <= static_cast<int>(p.stages.size()) && !p.stages[stage - 1].name.empty())
    return p.stages[stage - 1].name;
  return "Endless " + std::to_string(stage);
}

// Readies one scene on demand, so a fault in one stage's file doesn't affect the other stages.
bool MakeLoadable(int stage) {
  const std::string name = track::SceneName(track::Id::Endless, stage);
  if (stage < 1 || stage > Count()) return false;
  // A name already in the build is accepted without reading its file again.
  if (SceneManager::InBuild(name)) return true;
  const std::string rel = track::FileOf(track::Id::Endless, stage, ".json");
  std::error_code ec;
  if (!std::filesystem::exists(Assets::PathOf(rel), ec)) {
    Log::Error(rel + ": the pack lists " + name + " but its scene file is missing");
    return false;
  }
  try {
    const Json doc = SceneBuilder::ReadFile(rel);
    // Checked under its own file name, so that a fault names the pack's file.
    SceneBuilder::Describe(doc, rel);
    Engine::Get().AddInlineScene(name, doc.dump());
    return true;
  } catch (const DataError& err) {
    Log::Error(std::string(err.what()) + "; " + name + " is left out");
    return false;
  }
}

int64_t DaysFromEpoch(Date d) {
  // Days from 1970-01-01 of a Gregorian date (the civil-days count), then from the epoch.
  auto civil = [](int64_t y, int64_t m, int64_t dd) {
    // Years are counted from March, which puts the leap day at a year's end: January and February
    // belong to the year before.
    y -= m <= 2;
    // Eras are 400 years of 146097 days. Division truncates toward zero, so negative years are
    // shifted by 399 first to round down.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives 2 / 5 + 0 = 0, and 1 January gives (153 *
    // 10 + 2) / 5 + 0 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01, so that 1970-01-01 comes out as
    // 0.
    return era * 146097 + doe - 719468;
  };
  return civil(d.year, d.month, d.day) - civil(kEpoch.year, kEpoch.month, kEpoch.day);
}

int StageOfDay(Date d, int count) {
  if (count <= 0) return 0;
  const int64_t days = DaysFromEpoch(d);
  // In C++ the remainder of a negative number is not positive, hence the second step. With 30
  // stages, day -1 gives -1, then 29, so stage 30; day 30 gives 0, so stage 1.
  return static_cast<int>(((days % count) + count) % count) + 1;
}

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int StageOfToday() { return StageOfDay(Today(), Count()); }

std::string ClearedKey(int stage) { return "progress.endless.cleared." + std::to_string(stage); }
std::string StarsKey(int stage) { return "progress.endless.stars." + std::to_string(stage); }

bool Cleared(int stage) { return Prefs::GetInt(ClearedKey(stage), 0) > 0; }
// Clamped on reading as well, so a stored value out of range can't reach the callers.
int BestStars(int stage) { return std::clamp(Prefs::GetInt(StarsKey(stage), 0), 0, stars::kMost); }

// Stars only go up, and the preferences are saved just when something changed: a second clear with
// 1 star after a best of 2 writes nothing.
void MarkCleared(int stage, int earned) {
  bool changed = false;
  if (!Cleared(stage)) {
    Prefs::SetInt(ClearedKey(stage), 1);
    changed = true;
  }
  earned = std::clamp(earned, 0, stars::kMost);
  if (earned > BestStars(stage)) {
    Prefs::SetInt(StarsKey(stage), earned);
    changed = true;
  }
  if (changed) Prefs::Save();
}

Progress::StageState StateOf(int stage) {
  if (Cleared(stage)) return Progress::StageState::Cleared;
  // Today's stage can open in the middle of the track: if it is 11, it is open with 10 uncleared,
  // and clearing it opens 12 too.
  if (stage == 1 || Cleared(stage - 1) || stage == StageOfToday()) return Progress::StageState::Open;
  return Progress::StageState::Locked;
}

int FirstUncleared() {
  const int n = Count();
  // Looks for the first gap, not the furthest clear: with 1, 2 and 11 cleared the answer is 3.
  for (int i = 1; i <= n; ++i)
    if (!Cleared(i)) return i;
  return std::max(1, n);
}

} // namespace endless
