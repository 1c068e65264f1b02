// The engine from the top: make an engine, give it a scene, add an object with a component, run
// frames. Read this first.
#include <cstdio>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

// A component overrides only the lifecycle steps it needs.
class Spinner : public eng::Component {
public:
  float DegreesPerSecond = 90; // a tuning value; scene files can set it once it is registered

protected:
  void OnStart() override { eng::Log::Info("Spinner starts"); }
  void OnFrame() override {
    transform().SetLocalRotation(transform().localRotation() *
                                 eng::math::Euler(0, DegreesPerSecond * eng::Time::deltaTime(), 0));
  }
};

int main() {
  eng::EngineConfig config; // headless: fixed 1/60 s frames, seeded random numbers
  eng::Engine engine(config);

  // Scenes usually come from assets/scenes/*.json; this one is given as text.
  engine.AddInlineScene("Hello", R"({"objects": [{"name": "Ground", "position": [0, -1, 0]}]})");
  eng::SceneManager::LoadScene("Hello");

  // Objects made at run time go to the active scene.
  eng::Ref<eng::GameObject> box = eng::GameObject::Create("Box");
  box->AddComponent<Spinner>();

  engine.RunFrames(60); // one second of game time
  eng::Vector3 angles = box->transform().eulerAngles();
  std::printf("after %lld frames (%.2f s) the box has turned %.1f degrees\n",
              static_cast<long long>(eng::Time::frameCount()), eng::Time::time(), angles.y);
  return 0;
}
