/*
 * Records a stage's shortest winning wall in its info file, and picks that figure out of a rating
 * entry. The write reads the old fields, changes one, writes a neighbouring file and renames it
 * over the original, so a failure on the way leaves the old file in place.
 */
#include "app/StageInfo.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Assets.hpp"

namespace app {

bool WriteShortestWin(int stage, float length, std::string* error) {
  namespace fs = std::filesystem;
  const std::string path = eng::Assets::PathOf("scenes/stage" + std::to_string(stage) + ".info.json");
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  if (!std::isfinite(length) || length <= 0) return fail("the shortest win must be a positive length");
  nlohmann::ordered_json info = nlohmann::ordered_json::object();
  std::error_code ec;
  if (fs::exists(path, ec)) {
    std::ifstream in(path);
    try {
      info = nlohmann::ordered_json::parse(in);
    } catch (const std::exception& ex) {
      return fail(std::string("not JSON (") + ex.what() + "); left as it is");
    }
    if (!info.is_object()) return fail("not a JSON object; left as it is");
  } else {
    info["name"] = "Stage " + std::to_string(stage);
  }
  // Rounds in double, so the text stays short: 12.3456 becomes 1234.56, then 1235, then 12.35.
  info["shortestWin"] = std::round(static_cast<double>(length) * 100) / 100;
  const std::string aside = path + ".new";
  {
    std::ofstream out(aside, std::ios::trunc);
    // On one line, spaced as the stage generator writes it: {"name": ..., "idea": ...}.
    std::string text = "{";
    for (auto it = info.begin(); it != info.end(); ++it)
      text += (it == info.begin() ? "" : ", ") + nlohmann::json(it.key()).dump() + ": " + it.value().dump();
    out << text << "}\n";
    // Flushing brings out write errors while the stream can still be tested; the enclosing block
    // then closes the file before the rename.
    out.flush();
    if (!out) {
      fs::remove(aside, ec);
      return fail("cannot write " + aside);
    }
  }
  fs::rename(aside, path, ec);
  if (ec) {
    fs::remove(aside, ec);
    return fail("cannot replace it: " + ec.message());
  }
  return true;
}

float ShortestWinOf(const nlohmann::json& e) {
  float best = 0;
  // Skips values that are not numbers or not positive, so 0 can stand for "none yet". With 7.5
  // from the search and 6.2 from the plays, best ends at 6.2.
  auto take = [&](const nlohmann::json& v) {
    if (!v.is_number()) return;
    const float x = v.get<float>();
    if (x > 0 && (best == 0 || x < best)) best = x;
  };
  if (e.contains("search") && e["search"].is_object() && e["search"].contains("shortestLength"))
    take(e["search"]["shortestLength"]);
  if (e.contains("shortestWin")) take(e["shortestWin"]);
  return best;
}

} // namespace app
