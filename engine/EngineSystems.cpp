#include "engine/EngineSystems.hpp"

#include "engine/audio/Audio.hpp"
#include "engine/core/Engine.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/navigation/NavigationSystem.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/platform/WebRequest.hpp"
#include "engine/ui/UiRaycaster.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/window/SceneRenderer.hpp"
#include "engine/window/Window.hpp"

namespace eng {

SystemTable EngineSystems() {
  SystemTable t;
  // Input phase: the window's events, then scripted pointers, the user interface's layout (so
  // that pointers find graphics where they are drawn), then the event system hands them out.
  t.Add<WindowSystem>("Window");
  // Fixed steps: the world simulates and delivers contacts (also made before any handler adds
  // a collider).
  t.Add<PhysicsWorld>("Physics");
  t.Add<ScriptedPointerInput>("ScriptedInput");
  t.Add<UiSystem>("Ui");
  t.Add<EventSystem>("Events", [](Engine& e) -> std::unique_ptr<EngineSystem> {
    auto events = std::make_unique<EventSystem>();
    // The user interface's graphics are found under pointers first among the raycasters.
    if (UiSystem* ui = e.FindSystem<UiSystem>()) events->AddRaycaster(&ui->raycaster());
    // The physics raycaster's rays go into the physics world.
    if (e.FindSystem<PhysicsWorld>())
      events->SetWorldRaycast([](const Ray& ray, float maxDistance, int layerMask, RaycastResult& hit) {
        RaycastHit h;
        if (!Physics::Raycast(ray, h, maxDistance, layerMask)) return false;
        Collider* c = h.collider.TryGet();
        if (!c) return false;
        hit.gameObject = c->gameObjectRef();
        hit.distance = h.distance;
        hit.worldPosition = h.point;
        hit.worldNormal = h.normal;
        return true;
      });
    return events;
  });
  // After the per-frame step: the crowds move; in the async phase: requests are polled.
  t.Add<NavigationSystem>("Navigation");
  t.Add<WebRequestSystem>("WebRequests");
  t.Add<AudioSystem>("Audio");
  // Draw phase: last, after everything has moved.
  t.Add<SceneRenderer>("Renderer");
  return t;
}

void AddEngineSystemsToStandard() {
  const SystemTable engineSystems = EngineSystems();
  SystemTable& standard = SystemTable::Standard();
  if (standard.empty()) {
    standard = engineSystems;
    return;
  }
  for (const SystemTable::Slot& slot : engineSystems.slots())
    if (!standard.Find(*slot.type)) standard.Add(slot);
}

} // namespace eng
