/*
 * Keeps recent plays in memory as two parallel lists, the records and their links, and moves them
 * to and from a text file. Load empties both lists, then passes each line it can decode through
 * Add, the way a new play comes in, so the same bounds hold for both. Load must therefore come
 * before the plays of a session are added. Save writes the links as they stand, with no new
 * encoding.
 */
#include "game/ReplayHistory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace replay {

std::vector<std::string> History::Load() {
  records_.clear();
  links_.clear();
  bytes_ = 0;
  std::error_code ec;
  // A file that does not exist is the normal first start and gives no message.
  if (!std::filesystem::exists(path_, ec)) return {};
  const auto size = std::filesystem::file_size(path_, ec);
  if (ec) return {path_ + ": cannot be read (" + ec.message() + "); no earlier replays"};
  if (size > kMaxFileBytes)
    return {path_ + ": " + std::to_string(size) + " bytes, more than " + std::to_string(kMaxFileBytes) +
            " a replay history can hold; not read"};
  std::ifstream in(path_, std::ios::binary);
  if (!in) return {path_ + ": cannot be read (" + std::strerror(errno) + "); no earlier replays"};
  std::vector<std::string> problems;
  std::string line;
  // n counts blank lines too, so a message names the line an editor would show.
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    try {
      Add(DecodeLink(line));
    } catch (const LinkError& e) {
      problems.push_back(path_ + " line " + std::to_string(n) + ": " + e.what() + "; left out");
    }
  }
  return problems;
}

void History::Erase(size_t i) {
  // The size must be taken off while the link still exists; the 1 is its line end.
  bytes_ -= links_[i].size() + 1;
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
  links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(i));
}

void History::Add(const Record& r) {
  // Encoding comes first because it throws on a record outside the link's limits, and then neither
  // list has changed.
  links_.push_back(EncodeLink(r));
  records_.push_back(r);
  bytes_ += links_.back().size() + 1;
  size_t ofStage = 0;
  for (const Record& x : records_) ofStage += x.stage == r.stage;
  // After an erase the next record slides into place i, so i moves on only past other stages. A
  // sixth play of a stage drops that stage's oldest.
  for (size_t i = 0; ofStage > kPerStage && i < records_.size();) {
    if (records_[i].stage == r.stage) {
      Erase(i);
      --ofStage;
    } else {
      ++i;
    }
  }
  // Too many stages: the one whose newest play is the oldest goes.
  for (;;) {
    std::map<int, size_t> newest; // stage -> index of its newest play
    // Later plays overwrite earlier ones, so each stage ends with the index of its newest.
    for (size_t i = 0; i < records_.size(); ++i) newest[records_[i].stage] = i;
    if (newest.size() <= kMaxStages) break;
    auto oldest = std::min_element(newest.begin(), newest.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    const int stage = oldest->first;
    // Runs backwards so that an erase does not shift the indices still to be visited.
    for (size_t i = records_.size(); i-- > 0;)
      if (records_[i].stage == stage) Erase(i);
  }
  // Too many bytes: the oldest plays go (a link is at most kMaxLinkChars, so the newest stays).
  while (bytes_ > kMaxFileBytes && records_.size() > 1) Erase(0);
}

std::vector<Record> History::ForStage(int stage) const {
  std::vector<Record> out;
  for (const Record& r : records_)
    if (r.stage == stage) out.push_back(r);
  return out;
}

bool History::Save(std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = "saving replays to " + path_ + " failed: " + why + "; the previous file is kept";
    return false;
  };
  std::string bytes;
  for (const std::string& link : links_) bytes += link + "\n";
  const std::filesystem::path dir = std::filesystem::path(path_).parent_path();
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (ec) return fail("cannot make the folder " + dir.string() + ": " + ec.message());
  const std::string tmp = path_ + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  std::string why;
  // write may take only part of the bytes or be interrupted by a signal, so it goes on from what
  // is done.
  for (size_t done = 0; done < bytes.size() && why.empty();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) why = n < 0 ? std::strerror(errno) : "nothing written";
    else done += static_cast<size_t>(n);
  }
  // Synced before the rename, else a crash could leave the new name on a file whose bytes never
  // reached the disk.
  if (why.empty() && ::fsync(fd) != 0) why = std::strerror(errno);
  if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
  if (why.empty() && ::rename(tmp.c_str(), path_.c_str()) != 0) why = std::strerror(errno);
  if (!why.empty()) {
    ::unlink(tmp.c_str());
    return fail(why);
  }
  // Syncing the folder makes the rename itself last through a crash. Its failure is not reported,
  // as the new file is already in place.
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

} // namespace replay
