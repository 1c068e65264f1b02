// The agent component: its settings and destination, and what it reads of its crowd agent.
#include <DetourCrowd.h>

#include "engine/core/Transform.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/navigation/NavigationSystem.hpp"

namespace eng {

NavMeshAgent::~NavMeshAgent() {
  if (slot_)
    if (auto* s = NavigationSystem::Find()) s->crowd().Unregister(slot_);
}

void NavMeshAgent::OnEnable() {
  if (!slot_) slot_ = NavigationSystem::Get().crowd().Register(*this);
}

void NavMeshAgent::OnDisable() {
  if (slot_)
    if (auto* s = NavigationSystem::Find()) s->crowd().Unregister(slot_);
  slot_ = nullptr;
  velocity_ = Vector3(0);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  destination_ = target;
  hasDestination_ = true;
  // The path is planned at the next update, from the mesh point nearest the target.
  return NavMesh::exists();
}

bool NavMeshAgent::hasPath() const {
  auto* s = NavigationSystem::Find();
  const dtCrowdAgent* ag = s ? s->crowd().CrowdAgent(slot_) : nullptr;
  return ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

bool NavMeshAgent::isOnNavMesh() const {
  auto* s = NavigationSystem::Find();
  const dtCrowdAgent* ag = s ? s->crowd().CrowdAgent(slot_) : nullptr;
  return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  Vector3 d = target_ - transform().position();
  d.y = 0;
  return glm::length(d);
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  requestedValid_ = false;
}
} // namespace eng
