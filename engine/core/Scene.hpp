#pragma once
// Scenes: files of objects that load and unload additively, and the operations that do it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.hpp"

namespace eng {

class GameObject;
class SceneData;

// A value handle to a loaded (or once loaded) scene. Copies of one scene file loaded twice have
// distinct handles.
struct Scene {
  int handle = 0;

  bool isValid() const;
  bool isLoaded() const;
  std::string name() const;
  std::string path() const;
  int buildIndex() const;
  std::vector<Ref<GameObject>> rootGameObjects() const;
  friend bool operator==(const Scene&, const Scene&) = default;
};

// An engine operation that completes in a later frame. Await it from a task, or poll isDone().
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
  virtual ~AsyncOperation() = default;
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : progress_; }
  // Empty on success; otherwise says what failed and where.
  const std::string& error() const { return error_; }
  bool failed() const { return done_ && !error_.empty(); }

  // Runs once the operation is done (at once if it already is), on the main thread.
  void OnCompleted(std::function<void()> fn);

  // For the engine and its subsystems.
  void Complete(std::string error = {});
  // A task awaits it: a failure is raised there (and logged once, by the task), so the engine
  // does not log it too.
  void MarkAwaited() { awaited_ = true; }
  bool awaited() const { return awaited_; }
  void SetProgress(float p) { progress_ = p; }

private:
  bool done_ = false;
  bool awaited_ = false;
  float progress_ = 0;
  std::string error_;
  std::vector<std::function<void()>> continuations_;
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
  // Loaded scenes, in load order (objects kept across loads are not counted).
  static int sceneCount();
  static Scene GetSceneAt(int index);
  // The first loaded scene of that name; an invalid handle when there is none.
  static Scene GetSceneByName(std::string_view name);
  static Scene activeScene();
  static bool SetActiveScene(Scene scene);

  // Starts an asynchronous load; null when the name is not in the build list.
  static AsyncOperationPtr LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Additive);
  // Starts an asynchronous unload; null when the scene is not loaded.
  static AsyncOperationPtr UnloadSceneAsync(Scene scene);
  static AsyncOperationPtr UnloadSceneAsync(std::string_view name);
  // Loads at once (start-up of the runner and tests). Raises DataError for a bad file.
  static Scene LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);

  // Whether a scene of that name is in the build list.
  static bool InBuild(std::string_view name);
};

} // namespace eng
