#pragma once
// The start-up hook: initialises the ad manager (and with it the Facebook SDK) and the
// GameAnalytics SDK once per process, before the first scene loads.
#include "engine/core/Component.hpp"

class RuntimeInitializer : public eng::Component {
public:
  // Registers the hook with the engine (once; later calls do nothing).
  static void RegisterStartupHook();

private:
  static void InitializeBeforeSceneLoad();
};
