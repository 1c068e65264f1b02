#include "services/PreferencesSaver.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Prefs.hpp"

void PreferencesSaver::OnCreate() { eng::GameObject::DontDestroyOnLoad(gameObject()); }

void PreferencesSaver::OnAppPause(bool pause) {
  // A failed save is logged by Prefs itself; the game goes on either way.
  if (pause) eng::Prefs::Save();
}
