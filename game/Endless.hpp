#pragma once
// The Endless track: the pack of generated stages shipped in assets/endless/ (pack.json and, for
// N = 1..count, endlessN.json with its info and solution files), its own progress in the stored
// preferences, and the stage of the day. Without assets/endless/pack.json there is no track.
//
// pack.json: {"version": 1, "seed": S, "count": N,
//             "stages": [{"scene": "endless1", "name": "...", "difficulty": D, "elements": [...]}, ...]}
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Value.hpp"
#include "game/Progress.hpp"

namespace endless {

inline constexpr const char* kPackFile = "endless/pack.json";

struct Entry {
  std::string scene; // "endlessN", N its place in the pack
  std::string name;
  int difficulty = 0;
  std::vector<std::string> elements;
};
struct Pack {
  int64_t seed = 0;
  std::vector<Entry> stages; // in the pack's order: stage N is stages[N - 1]
};

// Reads a pack document; raises DataError naming `file` and the field (the scene of entry N
// must be "endlessN", and "count" the number of entries).
Pack ParsePack(const eng::Json& doc, const std::string& file);
// The running engine's pack, read once per assets folder: empty when the assets have no pack
// file; a broken pack is reported once, naming the file and the field, and reads as empty.
const Pack& Shipped();
// The number of stages of the shipped pack (0: the track is not shown).
int Count();
// The pack's name of stage N; "Endless N" when it has none.
std::string Name(int stage);

// Makes the pack's scene "endlessN" one the engine can load: its file read and checked, then
// given to the engine as a scene of the build. False when N is not in the pack, or its file is
// missing or broken (reported, naming the file).
bool MakeLoadable(int stage);

// The stage of the day. Every player gets the same stage on the same calendar date: the days
// from 2027-01-01 (the epoch, day 0) to the player's local date, taken modulo the pack's size,
// plus 1. So the track's stages come one a day in the pack's order, then from the start again;
// a date before the epoch counts back the same way (the day before it is the last stage).
struct Date {
  int year = 2027;
  int month = 1; // 1..12
  int day = 1;   // 1..31
};
inline constexpr Date kEpoch{2027, 1, 1};
// Days from the epoch to `d` (negative before it), in the Gregorian calendar.
int64_t DaysFromEpoch(Date d);
// The stage of the day for date `d` in a pack of `count` stages: 1..count (0 when count is 0).
int StageOfDay(Date d, int count);
// The player's local calendar date now.
Date Today();
// Today's stage of the shipped pack (0: no pack).
int StageOfToday();

// The track's progress, beside the hand-made stages' progress: "progress.endless.cleared.N"
// (1 once cleared) and "progress.endless.stars.N" (the best stars). A stage is open when it is
// the first, follows a cleared one, or is today's stage.
std::string ClearedKey(int stage);
std::string StarsKey(int stage);
bool Cleared(int stage);
int BestStars(int stage);
// Records a clear of pack stage N with `stars` (never lowering the best) and saves at once.
void MarkCleared(int stage, int stars);
Progress::StageState StateOf(int stage);
// The first stage of the pack not cleared yet; the last with every one cleared (1: no pack).
int FirstUncleared();

} // namespace endless
