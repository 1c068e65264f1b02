#pragma once
// The base of the engine's subsystems (engine/core/Engine.hpp runs them in its frame loop); a
// header of its own so that a system's header need not include the engine.
#include "engine/core/Scene.hpp"

namespace eng {

// A subsystem driven by the frame loop (physics, navigation, input, drawing, web requests). Its
// place in every phase is its slot in the engine's SystemTable.
class EngineSystem {
public:
  virtual ~EngineSystem() = default;
  virtual void Input() {}
  virtual void FixedStep(float /*dt*/) {}
  virtual void AfterFrame() {}
  virtual void PollAsync() {}
  virtual void AfterLateFrame() {}
  virtual void Draw() {}
  virtual void EndFrame() {}
  // A scene finished loading (its objects exist and were created) / is about to be unloaded.
  virtual void SceneLoaded(Scene) {}
  virtual void SceneUnloading(Scene) {}
  // The engine is shutting down: finish or fail whatever is pending.
  virtual void Shutdown() {}
};

} // namespace eng
