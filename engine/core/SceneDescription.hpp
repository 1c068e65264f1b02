#pragma once
// Scene and template files as plain descriptions: what the file says, checked completely against
// the project (tags, layers, templates, assets) and the type registry (types, field names,
// values, references to the file's objects) before any object exists. The scene builder
// reads a document into a description (SceneBuilder::Describe), then creates the objects from
// it (SceneBuilder::Create). Internal to engine/core.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Value.hpp"

namespace eng {

struct TypeInfo;

struct ComponentDescription {
  const TypeInfo* type = nullptr;
  std::string where; // "object 'Vase' component BreakableObject"
  // The component's entries other than "type", in file order ("enabled" among them): names,
  // values and references checked by Describe, read once the objects exist (references may name
  // any object of the file).
  std::vector<std::pair<std::string, Value>> fields;
};

struct ObjectDescription {
  std::string name;
  std::string where; // "object 'Root' / object 'Child'"
  std::optional<std::string> id;
  std::optional<std::string> tag;
  std::optional<int> layer;
  std::optional<bool> active;
  std::optional<Vector3> position;
  std::optional<Quaternion> rotation;
  std::optional<Vector3> scale;
  std::vector<ComponentDescription> components;
  std::vector<ObjectDescription> children;
};

struct SceneDescription {
  std::string file; // for messages: "stage3.json", "templates/Rubble.json"
  std::vector<ObjectDescription> roots;
};

} // namespace eng
