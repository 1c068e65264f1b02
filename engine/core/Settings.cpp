/*
 * Builds the project settings from built-in defaults overlaid with a JSON file, and answers
 * questions about tags and layers. A layer is an index from 0 to 31 that picks both a name and a
 * 32-bit row of the collision mask. Load raises DataError, with the file's name in it, for a file
 * it cannot open or an entry it rejects.
 */
#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/SceneData.hpp"

namespace eng {

bool ProjectSettings::KnowsTag(std::string_view t) const {
  return std::find(tags.begin(), tags.end(), t) != tags.end();
}

int ProjectSettings::LayerByName(std::string_view n) const {
  // Unnamed slots are skipped, so an empty name gives -1 instead of the first gap, which is index
  // 3 in the defaults.
  for (size_t i = 0; i < layers.size(); ++i)
    if (!layers[i].empty() && layers[i] == n) return static_cast<int>(i);
  return -1;
}

bool ProjectSettings::LayersCollide(int a, int b) const {
  // Checked before indexing and shifting: a row has 32 bits, and a shift by 32 or more is
  // undefined.
  if (a < 0 || b < 0 || a > 31 || b > 31) return false;
  return (collisionMask[static_cast<size_t>(a)] >> b) & 1u;
}

ProjectSettings ProjectSettings::Defaults() {
  ProjectSettings s;
  s.tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController", "Movable", "Wall"};
  s.layers = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
  s.layers.resize(32);
  s.collisionMask.assign(32, 0xffffffffu);
  return s;
}

// project.json: {"scenes": [...], "tags": [...], "layers": {"8": "Walker", ...} or [...],
//                "ignoreCollisions": [["Debris", "Target"], ...], ...}
ProjectSettings ProjectSettings::Load(const std::string& file) {
  ProjectSettings s = Defaults();
  std::ifstream in(file);
  if (!in) throw DataError(file + ": project settings not found");
  std::stringstream ss;
  ss << in.rdbuf();
  Json j;
  try {
    j = Json::parse(ss.str());
  } catch (const Json::exception& e) {
    throw DataError(file + ": not valid JSON (" + e.what() + ")");
  }
  auto strings = [&](const char* key) {
    std::vector<std::string> out;
    if (!j.contains(key)) return out;
    if (!j[key].isArray()) throw DataError(file + ": \"" + key + "\" must be a list of names");
    for (auto& v : j[key]) {
      if (!v.isString()) throw DataError(file + ": \"" + key + "\" must be a list of names");
      out.push_back(v.get<std::string>());
    }
    return out;
  };
  s.buildScenes = strings("scenes");
  for (auto& t : strings("tags"))
    if (!s.KnowsTag(t)) s.tags.push_back(t);
  if (j.contains("layers")) {
    if (!j["layers"].isObject()) throw DataError(file + ": \"layers\" must map numbers to names");
    for (auto& [k, v] : j["layers"].items()) {
      int idx = -1;
      // A key that is no number leaves idx at -1, so the check below reports it like one out of
      // range.
      try {
        idx = std::stoi(k);
      } catch (const std::exception&) {
      }
      if (idx < 0 || idx > 31 || !v.isString())
        throw DataError(file + ": layer '" + k + "' must be 0 to 31 with a name");
      s.layers[static_cast<size_t>(idx)] = v.get<std::string>();
    }
  }
  // Read after the layers, so that a pair can use names the file has just defined.
  if (j.contains("ignoreCollisions")) {
    for (auto& pair : j["ignoreCollisions"]) {
      if (!pair.isArray() || pair.size() != 2 || !pair[0].isString() || !pair[1].isString())
        throw DataError(file + ": \"ignoreCollisions\" holds pairs of layer names");
      int a = s.LayerByName(pair[0].get<std::string>()), b = s.LayerByName(pair[1].get<std::string>());
      if (a < 0 || b < 0) throw DataError(file + ": unknown layer in ignoreCollisions " + pair.dump());
      // Both rows are cleared to keep the mask symmetric: from the defaults, Water (4) with UI (5)
      // turns row 4 into 0xffffffdf and row 5 into 0xffffffef.
      s.collisionMask[static_cast<size_t>(a)] &= ~(1u << b);
      s.collisionMask[static_cast<size_t>(b)] &= ~(1u << a);
    }
  }
  s.extra = j;
  return s;
}

} // namespace eng
