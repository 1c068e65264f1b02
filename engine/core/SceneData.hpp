#pragma once
// The engine's own records of scenes and project settings (not for game code).
#include <map>
#include <string>
#include <vector>

#include "engine/core/Registry.hpp"
#include "engine/core/Scene.hpp"

namespace eng {

class GameObject;
struct SceneDescription;

class SceneData {
public:
  int handle = 0;
  std::string name;
  std::string path; // file below the assets directory
  int buildIndex = -1;
  bool loaded = false;
  bool unloading = false;
  bool persistent = false; // the scene of objects kept across loads
  std::vector<GameObject*> roots;
  uint64_t lastRootSeq = 0; // the order number given to the root that joined last

  Scene handleValue() const { return Scene{handle}; }
  void AddRoot(GameObject* g); // at the end of the roots, with the next order number
  void RemoveRoot(GameObject* g);
};

struct ProjectSettings {
  std::vector<std::string> buildScenes; // scene names, in build order
  std::vector<std::string> tags;        // known tags ("Untagged" first)
  std::vector<std::string> layers;      // up to 32 names; index = layer number
  std::vector<uint32_t> collisionMask;  // per layer: bit j set when it collides with layer j
  Json extra;                           // other sections, for subsystems

  bool KnowsTag(std::string_view t) const;
  int LayerByName(std::string_view n) const; // -1 when unknown
  bool LayersCollide(int a, int b) const;
  static ProjectSettings Load(const std::string& file); // raises DataError
  static ProjectSettings Defaults();
};

// Builds objects from scene and template files.
class SceneBuilder {
public:
  // Creates the objects of the file into `scene` (null: prototypes for a template). Returns the
  // roots. Lifecycle calls are left to the caller. Raises DataError naming file, object, field.
  static std::vector<GameObject*> Build(const Json& doc, const std::string& file, SceneData* scene);
  // The two halves of Build: the document read and checked into a description (raises DataError
  // for the file's structure, tags, layers, transforms and component types), then the objects
  // created from it and their fields read (raises DataError for fields and references).
  static SceneDescription Describe(const Value& doc, const std::string& file);
  static std::vector<GameObject*> Create(const SceneDescription& description, SceneData* scene);
  static Json ReadFile(const std::string& relativePath); // raises DataError
  // Copies a tree (live or prototype) into `scene` at the root.
  static GameObject* Clone(const GameObject& original, SceneData* scene);

  // Raw construction for the builder: a new object not yet in any list, and linking a child.
  static GameObject* NewObject(std::string name, SceneData* scene);
  static void LinkChild(GameObject& child, GameObject& parent);
  static void CopyTransform(const Transform& from, Transform& to);
  static void SetEnabledRaw(Component& c, bool on);
  static void SetActiveRaw(GameObject& g, bool on);
};

} // namespace eng
