#include "services/RuntimeInitializer.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/platform/Sdk.hpp"
#include "services/AdManager.hpp"

void RuntimeInitializer::RegisterStartupHook() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  eng::AddEngineStartupHook(&RuntimeInitializer::InitializeBeforeSceneLoad);
}

void RuntimeInitializer::InitializeBeforeSceneLoad() {
  eng::Log::Info("RuntimeInitializer::InitializeBeforeSceneLoad() called.");
  AdManager::Instance()->InitializeManager();
  eng::Log::Info("RuntimeInitializer: AdManager");
  eng::sdk::GameAnalytics::Initialize();
  eng::Log::Info("GA init!!");
}
