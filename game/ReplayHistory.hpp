#pragma once
// The last plays per stage as replay links, one a line, in a file of the player's data folder.
// Bounded: at most kPerStage plays of a stage and kMaxStages stages (the stage played longest
// ago goes first), and at most kMaxFileBytes in all (the oldest plays go first). Saved whole and
// atomically (a new file beside it, synced, then renamed over the old one), so a crash leaves
// the old file or the new one, never half of one.
#include <string>
#include <vector>

#include "game/ReplayLink.hpp"

namespace replay {

class History {
public:
  static constexpr size_t kPerStage = 5;
  static constexpr size_t kMaxStages = 100;
  static constexpr size_t kMaxFileBytes = 4 << 20;

  explicit History(std::string path) : path_(std::move(path)) {}

  // Reads the file (none: no plays). A line that is not a replay link is left out and said in
  // the returned messages ("FILE line N: ..."); a file too large or unreadable is one message.
  std::vector<std::string> Load();
  // Adds a play as the newest of its stage, dropping what falls outside the bounds.
  void Add(const Record& r);
  // Writes every play; false with `error` when the file could not be replaced (the old stays).
  bool Save(std::string* error) const;

  // The plays of `stage`, oldest first; and every play in the order they were added.
  std::vector<Record> ForStage(int stage) const;
  const std::vector<Record>& all() const { return records_; }
  const std::string& path() const { return path_; }

private:
  void Erase(size_t i);
  std::string path_;
  std::vector<Record> records_;
  std::vector<std::string> links_; // records_[i] as its link
  size_t bytes_ = 0;               // of the file: every link and its line end
};

} // namespace replay
