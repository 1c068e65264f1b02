/*
 * Tells the engine's type registry which stage components exist, under which names, and which of
 * their members can be reached by name. Each Add ties a string to a class, and the Field calls
 * chained to it tie strings to member pointers.
 */
#include "game/StageObjects.hpp"

#include "engine/core/Registry.hpp"
#include "game/BreakableObject.hpp"
#include "game/EdgeKeepers.hpp"
#include "game/MoveObject.hpp"
#include "game/MovingVase.hpp"
#include "game/StartDelay.hpp"
#include "game/SurvivalClock.hpp"
#include "game/TimedGate.hpp"
#include "game/WallAvoider.hpp"

void RegisterStageObjectTypes() {
  auto& reg = eng::TypeRegistry::Get();
  // The strings are the keys that scene files use. Renaming a C++ member only needs its pointer
  // changed here, while changing a string breaks the scene files that still use the old one.
  reg.Add<MoveObject>("MoveObject")
      .Field("IsStop", &MoveObject::IsStop)
      .Field("Accel", &MoveObject::Accel)
      .Field("MinMove", &MoveObject::MinMove)
      .Field("CanStop", &MoveObject::CanStop);
  reg.Add<BreakableObject>("BreakableObject")
      .Field("StartPosition", &BreakableObject::StartPosition)
      .Field("OriginalObject", &BreakableObject::OriginalObject)
      .Field("RubbleCenter", &BreakableObject::RubbleCenter)
      .Field("RubbleArea", &BreakableObject::RubbleArea)
      .Field("RubbleTemplate", &BreakableObject::RubbleTemplate)
      .Field("RubbleCount", &BreakableObject::RubbleCount)
      .Field("SmokeTemplate", &BreakableObject::SmokeTemplate)
      .Field("SmokeCount", &BreakableObject::SmokeCount)
      .Field("BangTemplate", &BreakableObject::BangTemplate);
  reg.Add<StartDelay>("StartDelay").Field("Delay", &StartDelay::Delay);
  // Registered by name alone: no field of it is listed here.
  reg.Add<EdgeKeepers>("EdgeKeepers");
  reg.Add<WallAvoider>("WallAvoider").Field("Margin", &WallAvoider::Margin).Field("Tint", &WallAvoider::Tint);
  reg.Add<SurvivalClock>("SurvivalClock").Field("Seconds", &SurvivalClock::Seconds);
  reg.Add<MovingVase>("MovingVase").Field("Offset", &MovingVase::Offset).Field("Speed", &MovingVase::Speed);
  reg.Add<TimedGate>("TimedGate").Field("OpenAfter", &TimedGate::OpenAfter);
}
