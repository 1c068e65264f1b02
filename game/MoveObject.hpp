#pragma once
// A walking character: its navigation agent plans the walk, its rigid body carries it (so walls
// and bodies stop it), and it decides by itself when it has come to rest.
#include "engine/anim/Animator.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Reactive.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"

class MoveObject : public eng::Component {
public:
  // Animator parameter for walking, hashed once for the class.
  static const int AnimatorWalkName;
  // Random destinations are looked for this many times at most (a stage without a navigation
  // mesh would otherwise search forever).
  static constexpr int kDestinationTries = 16;

  bool IsStop = false;  // came to rest by itself
  float Accel = 3.0f;   // seconds for DownSpeed to climb from 0 to 1
  float MinMove = 0.1f; // movement per frame below which the object counts as still
  bool CanStop = false; // the stop timer runs

  bool IsMove() const { return _IsMove.value(); }
  void SetIsMove(bool v) { _IsMove.SetValue(v); }
  eng::Observable<bool> OnChangeIsMoveAsObservable() const { return _IsMove.AsObservable(); }

  void StartMove(); // at the start of play
  void Reset();     // after a stage load
  void End();       // before the stage is replaced: its colliders touch nothing more
  void SetTargetPosition(eng::Vector3 pos);
  void SetNoTarget();

  // Read-outs for tests and tools.
  float DownSpeed() const { return downSpeed_; }
  bool IsRandomWalk() const { return isRandomWalk_; }
  float StopTime() const { return stopTime_; }

protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnContactStay(const eng::Collision& collision) override;

private:
  bool CheckMove() const;
  void StopCheck();
  // Tries candidates from `make` until the navigation mesh accepts one; false after the bound.
  template <typename F>
  bool FindDestination(F make, eng::Vector3& out);

  eng::Ref<eng::Rigidbody> rigidbody_;
  eng::Ref<eng::NavMeshAgent> Agent;
  eng::Ref<eng::Animator> animator_;
  bool isRandomWalk_ = false;
  eng::BoolReactiveProperty _IsMove{false};
  float downSpeed_ = 1.0f;
  float stopTime_ = 0;
  eng::Vector3 PrevPosition{0};
  bool noMeshLogged_ = false;
};
