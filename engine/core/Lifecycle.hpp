#pragma once
// Lifecycle steps as the engine drives them (not for game code).
namespace eng {
class Component;
void LifecycleCreate(Component& c);
void LifecycleEnable(Component& c);
void LifecycleDisable(Component& c);
void LifecycleStart(Component& c);
void LifecycleDestroyed(Component& c);
void LifecycleMarkStartQueued(Component& c);
} // namespace eng
