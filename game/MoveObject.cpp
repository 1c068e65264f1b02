/*
 * Drives a walker by copying its navigation agent's velocity to its rigid body each frame, scaled
 * by downSpeed_. OnStart has to fetch the components before OnFrame or SetTargetPosition use them.
 * While the walk flag is on, OnFrame sets the velocity, picks a new random goal when near the old
 * one and lets StopCheck clear the flag after a long rest; touching a moving body ahead cuts
 * downSpeed_ to 0.
 */
#include "game/MoveObject.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

using namespace eng;

const int MoveObject::AnimatorWalkName = Animator::StringToHash("Walk");

namespace {
constexpr float kSearchDistance = kMaxFloat; // nearest point anywhere on the mesh
constexpr int kAreaMask = 1;
} // namespace

void MoveObject::OnCreate() {
  // animator_ is fetched only in OnStart, so a value arriving earlier is dropped by the null test.
  AddTo(_IsMove.Subscribe([this](const bool& v) {
    if (!animator_.isNull() && animator_.isAlive()) animator_->SetBool(AnimatorWalkName, v);
  }),
        *this);
}

void MoveObject::OnStart() {
  rigidbody_ = GetComponent<Rigidbody>();
  animator_ = GetComponent<Animator>();
  Agent = GetComponent<NavMeshAgent>();
  CanStop = false;
}

void MoveObject::StartMove() {
  SetIsMove(true);
  IsStop = false;
  CanStop = false;
}

void MoveObject::Reset() {
  SetIsMove(false);
  IsStop = false;
  CanStop = false;
}

void MoveObject::End() {
  for (auto& c : gameObject().GetComponentsInChildren<Collider>()) c->SetEnabled(false);
}

bool MoveObject::CheckMove() const {
  return math::SqrMagnitude(PrevPosition - transform().localPosition()) < MinMove * MinMove;
}

// The first still frame starts a timer and a frame of movement cancels it. Still from time 10 on,
// the walker stops in the first frame after 13.
void MoveObject::StopCheck() {
  bool still = CheckMove();
  if (CanStop) {
    if (still) {
      if (Time::time() > stopTime_ + 3.0f) {
        SetIsMove(false);
        IsStop = true;
      }
    } else {
      CanStop = false;
    }
  } else if (still) {
    CanStop = true;
    stopTime_ = Time::time();
  }
}

template <typename F>
bool MoveObject::FindDestination(F make, Vector3& out) {
  for (int i = 0; i < kDestinationTries; ++i) {
    Vector3 candidate = make();
    NavMeshHit hit;
    // The mesh only accepts or refuses here: out gets the candidate itself, not the mesh point in
    // hit.
    if (NavMesh::SamplePosition(candidate, hit, kSearchDistance, kAreaMask)) {
      out = candidate;
      return true;
    }
  }
  if (!noMeshLogged_) {
    noMeshLogged_ = true;
    Log::Error("MoveObject '" + gameObject().name() +
               "': the stage has no navigation mesh; keeping the current destination");
  }
  return false;
}

void MoveObject::OnFrame() {
  Agent->SetStopped(!IsMove());
  rigidbody_->SetAngularVelocity(Vector3(0));
  Agent->SetUpdateRotation(true);
  if (!IsMove()) {
    rigidbody_->SetVelocity(Vector3(0));
    Agent->SetUpdatePosition(false);
    Agent->SetUpdateRotation(false);
    return;
  }
  // Accel 0 means full speed at once (a division would give NaN on a zero-length frame).
  downSpeed_ = Accel > 0 ? std::clamp(downSpeed_ + Time::deltaTime() / Accel, 0.0f, 1.0f) : 1.0f;
  rigidbody_->SetVelocity(Agent->velocity() * downSpeed_);
  if (isRandomWalk_) {
    // The distance is squared, so a new goal is sought within about 3.16 units of the old one.
    if (math::SqrMagnitude(Agent->destination() - transform().position()) < 10.0f) {
      Vector3 dest;
      auto make = [this] {
        int angle = Random::Range(0, 360);
        float rad = static_cast<float>(angle) * kDeg2Rad;
        Vector3 p = transform().position();
        return Vector3(p.x + 30.0f * std::cos(rad), p.y, p.z + 30.0f * std::sin(rad));
      };
      if (FindDestination(make, dest)) Agent->SetDestination(dest);
    }
    // Set after the velocity, so a contact slows a random walker for one frame, while a chasing
    // one climbs back over Accel seconds.
    downSpeed_ = 1.0f;
  }
  StopCheck();
  // Stored after StopCheck; stored before it, the distance would be 0 and the walker would seem
  // still in every frame.
  PrevPosition = transform().localPosition();
}

void MoveObject::SetTargetPosition(Vector3 pos) {
  Agent->SetDestination(pos);
  Agent->SetUpdatePosition(false);
  isRandomWalk_ = false;
}

void MoveObject::SetNoTarget() {
  // Repeated calls keep the current random goal; only the change from a target picks a new one.
  if (isRandomWalk_) return;
  isRandomWalk_ = true;
  Vector3 dest;
  auto make = [this] {
    Vector3 p = transform().position();
    int dx = Random::Range(-10, 10);
    int dz = Random::Range(-10, 10);
    return Vector3(p.x + static_cast<float>(dx), p.y, p.z + static_cast<float>(dz));
  };
  if (FindDestination(make, dest)) Agent->SetDestination(dest);
}

void MoveObject::OnContactStay(const Collision& collision) {
  if (!collision.collider->CompareTag("Movable")) return;
  Ref<Rigidbody> other = collision.collider->GetComponent<Rigidbody>();
  Vector3 own = rigidbody_->velocity();
  if (!(glm::dot(other->velocity(), own) > 0)) return;
  Vector3 d = collision.collider->transform().position() - transform().position();
  // Only the one behind slows: for the one in front, d points backwards and the dot product is
  // negative.
  if (glm::dot(d, own) > 0) downSpeed_ = 0;
}
