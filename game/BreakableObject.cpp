/*
 * Turns a hit into a broken object: trigger and contact callbacks call SetIsBreak(true), and the
 * subscriptions made in OnCreate answer a true _isBreak by hiding the original and spawning rubble
 * and smoke. Everything spawned is held in SubObjects and destroyed along with this component.
 */
#include "game/BreakableObject.hpp"

#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"

using namespace eng;

void BreakableObject::OnCreate() {
  // Follows both values, so false shows the original again; the second subscription lets only true
  // through.
  AddTo(_isBreak.Subscribe([this](const bool& v) { OriginalObject->SetActive(!v); }), *this);
  AddTo(_isBreak.AsObservable().Where([](const bool& v) { return v; }).Subscribe([this](const bool&) { OnBreak(); }),
        *this);
}

void BreakableObject::OnStart() { InitStartPosition(); }

void BreakableObject::InitStartPosition() { StartPosition = transform().localPosition(); }

// Squared distance in the parent's space: a limit of 0.5 units must be compared as 0.25.
float BreakableObject::MoveLengthSqr() const { return math::SqrMagnitude(StartPosition - transform().localPosition()); }

// RubbleArea holds half extents: centre 1 and area 2 give local x from -1 to 3. Its y runs along
// local z.
Vector3 BreakableObject::GetRandomPosition() const {
  float u = Random::Range(-RubbleArea.x, RubbleArea.x);
  float w = Random::Range(-RubbleArea.y, RubbleArea.y);
  return transform().TransformPoint(Vector3(RubbleCenter.x + u, 0, RubbleCenter.y + w));
}

void BreakableObject::OnBreak() {
  for (int i = 0; i < RubbleCount; ++i) {
    Vector3 pos = GetRandomPosition();
    int angle = Random::Range(0, 360);
    SubObjects.push_back(Instantiate(RubbleTemplate, pos, math::Euler(0, static_cast<float>(angle), 0)));
  }
  for (int i = 0; i < SmokeCount; ++i) {
    Vector3 pos = GetRandomPosition();
    int angle = Random::Range(-5, 5);
    SubObjects.push_back(Instantiate(SmokeTemplate, pos, math::Euler(0, static_cast<float>(angle), 0)));
  }
}

void BreakableObject::OnTriggerBegin(Collider&) { SetIsBreak(true); }

void BreakableObject::OnContactBegin(const Collision& collision) {
  SetIsBreak(true);
  // Stops further contacts from spawning more bangs.
  for (auto& c : gameObject().GetComponents<Collider>()) c->SetEnabled(false);
  for (const ContactPoint& p : collision.contacts)
    SubObjects.push_back(Instantiate(BangTemplate, p.point, math::Identity()));
}

void BreakableObject::OnDestroyed() {
  for (auto& o : SubObjects)
    if (o.isAlive()) Object::Destroy(o);
  SubObjects.clear();
}
