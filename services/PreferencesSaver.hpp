#pragma once
// Saves the stored preferences whenever the application goes into the background; lives across
// scene changes.
#include "engine/core/Component.hpp"

class PreferencesSaver : public eng::Component {
protected:
  void OnCreate() override;
  void OnAppPause(bool pause) override;
};
