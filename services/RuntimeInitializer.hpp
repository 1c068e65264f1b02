#pragma once
// The start-up hook: initialises the ad manager (and with it the Facebook SDK) and the
// GameAnalytics SDK once per engine (the program makes one), before the first scene loads.
#include "engine/core/Component.hpp"

class RuntimeInitializer : public eng::Component {
public:
  // Registers the hook (once for the program before its engine, or once in the running engine;
  // later calls do nothing).
  static void RegisterStartupHook();

private:
  static void InitializeBeforeSceneLoad();
};
