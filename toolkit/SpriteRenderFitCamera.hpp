#pragma once
// Scales a sprite renderer's object, once per frame, so that its sprite fills the view of an
// orthographic camera across the screen's width or height, whichever limits it.
#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/Component.hpp"
#include "engine/input/Camera.hpp"
#include "engine/render/Sprite.hpp"

namespace Quorvel {

// File fields: "SpriteView", "Camera".
class SpriteRenderFitCamera : public eng::Component {
public:
  eng::Ref<eng::SpriteRenderer> SpriteView;
  eng::Ref<eng::Camera> Camera;

  // The debug channel of the per-frame report.
  static constexpr const char* kLogChannel = "SpriteRenderFitCamera";

protected:
  void OnFrame() override;
};

// ParticleDestroy ends its scene object in the first frame its particle system has stopped.
class ParticleDestroy : public eng::Component {
protected:
  void OnCreate() override;
  void OnFrame() override;

private:
  eng::Ref<eng::ParticleSystem> _ParticleSystem;
};

// Registers SpriteRenderFitCamera and ParticleDestroy for scene files.
void RegisterRenderToolkitTypes();

} // namespace Quorvel
