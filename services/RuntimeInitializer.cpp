#include "services/RuntimeInitializer.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/Services.hpp"
#include "engine/platform/Sdk.hpp"
#include "services/AdManager.hpp"

namespace {
// Whether the hook is in the start-up hook list. It lives beside the list: in the process's set
// when the program registers before its engine (each engine starts with both), in the engine's
// when registered while one runs.
struct HookRegistration {
  bool registered = false;
};
} // namespace

void RuntimeInitializer::RegisterStartupHook() {
  bool& registered = eng::InheritedService<HookRegistration>().registered;
  if (registered) return;
  registered = true;
  eng::AddEngineStartupHook(&RuntimeInitializer::InitializeBeforeSceneLoad);
}

void RuntimeInitializer::InitializeBeforeSceneLoad() {
  eng::Log::Info("RuntimeInitializer::InitializeBeforeSceneLoad() called.");
  AdManager::Instance()->InitializeManager();
  eng::Log::Info("RuntimeInitializer: AdManager");
  // Does not wait for Facebook, whose answer may still be pending.
  eng::sdk::GameAnalytics::Initialize();
  eng::Log::Info("GA init!!");
}
