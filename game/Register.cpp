#include "game/Register.hpp"

#include "engine/core/Registry.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "game/StageObjects.hpp"
#include "game/StageResult.hpp"
#include "game/wall/AutoTiling.hpp"
#include "game/wall/WallManager.hpp"
#include "game/wall/WallTypes.hpp"

namespace game_module {

void RegisterTypes() {
  RegisterStageObjectTypes();
  RegisterWallTypes();
  auto& r = eng::TypeRegistry::Get();
  r.Add<GameManager>("GameManager").Field("WallManager", &GameManager::WallManager);
  r.Add<StageSceneManager>("StageSceneManager").Field("Hanabi", &StageSceneManager::Hanabi);
  r.Add<StageChanger>("StageChanger");
  r.Add<ShowGameOver>("ShowGameOver").Field("Target", &ShowGameOver::Target);
  r.Add<ShowNextStage>("ShowNextStage").Field("ButtonNextStage", &ShowNextStage::ButtonNextStage);
  r.Add<ButtonRestart>("ButtonRestart");
}

void RegisterGameTypes() {
  RegisterTypes();
  RegisterAutoTilingType();
}

} // namespace game_module
