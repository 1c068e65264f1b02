// The engine from the top: make an engine, register a component type, load a scene that places
// it, add an object at run time, run frames. Read this first.
#include <cstdio>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Time.hpp"

// A component overrides only the lifecycle steps it needs.
class Spinner : public eng::Component {
public:
  float DegreesPerSecond = 90; // a tuning value: scene files set it by this name once registered

protected:
  void OnStart() override { eng::Log::Info("Spinner starts"); }
  void OnFrame() override {
    transform().SetLocalRotation(transform().localRotation() *
                                 eng::math::Euler(0, DegreesPerSecond * eng::Time::deltaTime(), 0));
  }
};

int main() {
  // Types are registered before the engine loads a scene that names them; the game does it in
  // app::RegisterAllTypes(). Unregistered fields are not read from files.
  eng::TypeRegistry::Get().Add<Spinner>("Spinner").Field("DegreesPerSecond", &Spinner::DegreesPerSecond);

  eng::EngineConfig config; // headless: fixed 1/60 s frames, seeded random numbers
  eng::Engine engine(config);

  // Scenes usually come from assets/scenes/*.json; this one is given as text.
  engine.AddInlineScene("Hello", R"({"objects": [
    {"name": "Ground", "position": [0, -1, 0]},
    {"name": "Fan", "components": [{"type": "Spinner", "DegreesPerSecond": 45}]}]})");
  eng::SceneManager::LoadScene("Hello");

  // Objects made at run time go to the active scene.
  eng::Ref<eng::GameObject> box = eng::GameObject::Create("Box");
  box->AddComponent<Spinner>();

  engine.RunFrames(60); // one second of game time
  std::printf("after %lld frames (%.2f s) the box has turned %.1f degrees, the fan %.1f\n",
              static_cast<long long>(eng::Time::frameCount()), eng::Time::time(), box->transform().eulerAngles().y,
              engine.FindGameObject("Fan")->transform().eulerAngles().y);

  // A typo fails the load with an error naming the file, object, component and field.
  engine.AddInlineScene("Typo", R"({"objects": [
    {"name": "Fan", "components": [{"type": "Spinner", "DegreesPerSecnd": 45}]}]})");
  try {
    eng::SceneManager::LoadScene("Typo");
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
  }
  return 0;
}
