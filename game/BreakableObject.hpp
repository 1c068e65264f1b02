#pragma once
// A fragile target: breaks at the first contact the physics reports for it, hides its intact
// look and scatters rubble, smoke and, for collisions, a bang at every contact point. Everything
// it made is placed in the active scene and destroyed with it.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Reactive.hpp"
#include "engine/physics/Physics.hpp"

class BreakableObject : public eng::Component {
public:
  eng::Vector3 StartPosition{0};
  eng::Ref<eng::GameObject> OriginalObject; // the intact look
  eng::Vector2 RubbleCenter{0};             // local x, local z
  eng::Vector2 RubbleArea{0};               // half-extents along local x and z
  eng::Ref<eng::GameObject> RubbleTemplate;
  int RubbleCount = 1;
  eng::Ref<eng::GameObject> SmokeTemplate;
  int SmokeCount = 1;
  eng::Ref<eng::GameObject> BangTemplate;

  bool IsBreak() const { return _isBreak.value(); }
  void SetIsBreak(bool v) { _isBreak.SetValue(v); }
  eng::Observable<bool> OnBreakAsObservable() const { return _isBreak.AsObservable(); }
  // Squared distance between StartPosition and the current local position.
  float MoveLengthSqr() const;
  void InitStartPosition();
  const std::vector<eng::Ref<eng::GameObject>>& subObjects() const { return SubObjects; }

protected:
  void OnCreate() override;
  void OnStart() override;
  void OnTriggerBegin(eng::Collider& other) override;
  void OnContactBegin(const eng::Collision& collision) override;
  void OnDestroyed() override;

private:
  void OnBreak();
  eng::Vector3 GetRandomPosition() const;
  eng::BoolReactiveProperty _isBreak{false};
  std::vector<eng::Ref<eng::GameObject>> SubObjects;
};
