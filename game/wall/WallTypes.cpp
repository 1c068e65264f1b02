/*
 * Enters the wall components in the type registry under string names, together with the members
 * that can be reached by name. State that builds up while a stroke is drawn is not listed.
 */
#include "game/wall/WallTypes.hpp"

#include "engine/core/Registry.hpp"
#include "game/wall/GroundStroke.hpp"
#include "game/wall/MeshBenderCustom.hpp"
#include "game/wall/MouseCheck.hpp"
#include "game/wall/WallBudget.hpp"
#include "game/wall/WallBudgetMeter.hpp"
#include "game/wall/WallManager.hpp"
#include "game/wall/WallMesh.hpp"
#include "game/wall/Water.hpp"

void RegisterWallTypes() {
  using namespace eng;
  auto& reg = TypeRegistry::Get();
  EnumNames::Register<MeshBenderCustom::FillingMode>({{"Once", 0}, {"Repeat", 1}, {"StretchToInterval", 2}});
  // Mode goes through its getter and setter, where the other types' members are bound directly.
  reg.Add<MeshBenderCustom>("MeshBenderCustom")
      .Property<MeshBenderCustom::FillingMode>(
          "Mode", [](const MeshBenderCustom& b) { return b.Mode(); },
          [](MeshBenderCustom& b, const MeshBenderCustom::FillingMode& m) { b.SetMode(m); });
  // Colliders is left out because UpdateSpline fills it as the wall grows. ColliderRadius must be
  // above 0, or UpdateSpline throws.
  reg.Add<WallMesh>("WallMesh")
      .Field("MeshBender", &WallMesh::MeshBender)
      .Field("SourceMesh", &WallMesh::SourceMesh)
      .Field("Material", &WallMesh::Material)
      .Field("ColliderRadius", &WallMesh::ColliderRadius)
      .Field("ColliderHeight", &WallMesh::ColliderHeight)
      .Field("ColliderSize", &WallMesh::ColliderSize)
      .Field("ColliderOffset", &WallMesh::ColliderOffset);
  // WallMesh, PointerPathes and StartDraw are set by the manager itself during a stroke.
  reg.Add<WallManager>("WallManager")
      .Field("Sprine", &WallManager::Sprine)
      .Field("WallTemplate", &WallManager::WallTemplate)
      .Field("MinInterval", &WallManager::MinInterval);
  reg.Add<MouseCheck>("MouseCheck");
  reg.Add<GroundStroke>("GroundStroke").Field("Height", &GroundStroke::Height);
  // At its default of 0 there is no limit, and WallBudget::Current returns the empty handle.
  reg.Add<WallBudget>("WallBudget").Field("MaxLength", &WallBudget::MaxLength);
  reg.Add<WallBudgetMeter>("WallBudgetMeter")
      .Field("Bar", &WallBudgetMeter::Bar)
      .Field("Fill", &WallBudgetMeter::Fill)
      .Field("Label", &WallBudgetMeter::Label);
  // The y of Size is the extent along z.
  reg.Add<Water>("Water").Field("Size", &Water::Size);
}
