/*
 * Wraps the scene manager and the streaming-assets directory; a null operation from the scene
 * manager becomes an ArgumentError.
 */
#include "services/SceneUtil.hpp"

#include <filesystem>

#include "engine/platform/Application.hpp"

namespace Quorvel {

bool SceneManagerUtil::IsLoadedScene(const std::string& name) {
  eng::Scene s = eng::SceneManager::GetSceneByName(name);
  // Validity is tested first, so a scene that was not found is not asked whether it is loaded.
  return s.isValid() && s.isLoaded();
}

eng::Task<> SceneManagerUtilAsync::AddScene(std::string name) {
  eng::AsyncOperationPtr op = eng::SceneManager::LoadSceneAsync(name, eng::LoadSceneMode::Additive);
  if (!op) throw eng::ArgumentError("AddScene: scene '" + name + "' is not in the build list");
  co_await op;
}

eng::Task<> SceneManagerUtilAsync::UnloadScene(std::string name) {
  eng::AsyncOperationPtr op = eng::SceneManager::UnloadSceneAsync(name);
  if (!op) throw eng::ArgumentError("UnloadScene: scene '" + name + "' is not loaded");
  co_await op;
}

// An absolute relativePath replaces the directory, since std::filesystem joins paths that way.
std::string StreamingAssetUtil::GetPath(const std::string& relativePath) {
  return (std::filesystem::path(eng::Application::streamingAssetsPath()) / relativePath).string();
}

} // namespace Quorvel
