#pragma once
// A layout as a scene in the hand-made stages' format and back: the pieces every stage has
// (ground, edges, fireworks) copied from the first hand-made stage, the others made as the stage
// generator (tools/make_stages.py) makes them; and the stage files' text.
#include <nlohmann/json.hpp>
#include <string>

#include "app/Generate.hpp"

namespace app {

// The scene of a layout (a WallBudget object only when it has a budget).
nlohmann::ordered_json StageScene(const Layout& layout);

// A layout read back from a scene in the stage format. Throws std::runtime_error naming what is
// missing or malformed.
Layout LayoutOfScene(const nlohmann::json& scene);

// A float as the JSON number that reads back as it: its shortest decimal (2.915, not
// 2.9149999618530273).
double JsonNumber(float v);

// A scene, an info or a solution document as the stage files hold them: the scene indented by
// one space, the others on one line, spaced as the stage generator writes them.
std::string SceneText(const nlohmann::ordered_json& scene);
std::string OneLineText(const nlohmann::ordered_json& doc);

} // namespace app
