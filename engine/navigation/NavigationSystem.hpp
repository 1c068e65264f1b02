#pragma once
// The navigation system of an engine (inside engine/navigation only): a mesh per loaded scene,
// built when the scene has loaded and dropped when it unloads, and the crowd of agents on them,
// updated once per frame after the components' OnFrame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.hpp"
#include "engine/navigation/NavCrowd.hpp"

namespace eng {

class NavigationSystem final : public EngineSystem {
public:
  static NavigationSystem* Find(); // of the running engine; null when none runs or it has none
  static NavigationSystem& Get();  // the running engine's

  void SceneLoaded(Scene s) override { Rebuild(s); }
  void SceneUnloading(Scene s) override { Drop(s.handle); }
  void AfterFrame() override;
  void Shutdown() override;

  bool Rebuild(Scene s);
  void Drop(int scene);
  // NavMesh::Carve and Uncarve; carvings whose owner is gone are taken out before each update.
  bool Carve(Scene s, const Ref<GameObject>& owner, std::vector<NavCarveCylinder> cylinders);
  bool Uncarve(Scene s, const GameObject* owner);
  void SweepCarvings();
  // The nearest point of every mesh, as NavMesh::SamplePosition.
  bool Sample(Vector3 p, float maxDistance, int mask, NavMeshHit& hit);
  SceneMesh* MeshOf(int scene) {
    for (auto& m : meshes_)
      if (m->scene == scene) return m.get();
    return nullptr;
  }
  bool any() const { return !meshes_.empty(); }
  NavCrowd& crowd() { return crowd_; }

private:
  std::vector<std::unique_ptr<SceneMesh>> meshes_;
  NavCrowd crowd_{meshes_};
  uint64_t nextSerial_ = 1;
};

} // namespace eng
