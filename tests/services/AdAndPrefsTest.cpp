/*
 * Checks ad requests that log a line and call back at once without showing an ad, and a saver
 * component that stores preferences when the app is paused. Both tests run on the engine fixture
 * with the service types registered, and judge the outcome by the log or by reloaded preferences.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefs.hpp"
#include "services/AdManager.hpp"
#include "services/PreferencesSaver.hpp"
#include "services/Register.hpp"
#include "tests/common/EngineFixture.hpp"

namespace {

class AdAndPrefsTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    services_module::RegisterTypes();
  }
};

TEST_F(AdAndPrefsTest, AdRequestsSkipAndCompleteBeforeReturning) {
  auto ads = AdManager::Instance();
  EXPECT_TRUE(AdManager::Instance() == ads) << "one asset for the process";
  std::vector<std::string> seen;
  // The callback records the newest log line at the moment it runs, which proves that the skip
  // line is written first.
  ads->ShowRewardedVideo([&] { seen.push_back("rewarded after: " + log->InfoLines().back()); });
  ads->ShowInterstitial(eng::Ref<eng::Component>(),
                        [&] { seen.push_back("interstitial after: " + log->InfoLines().back()); });
  ads->ShowRewardedVideo({});
  ads->InitInterstitial(eng::Ref<eng::Component>());
  EXPECT_EQ(seen, (std::vector<std::string>{"rewarded after: ShowRewardedVideo: skip showing rewarded video",
                                            "interstitial after: ShowInterstitial: skip showing interstitial"}));
  EXPECT_EQ(log->InfoLines().back(), "InitInterstitial");
  EXPECT_EQ(log->Count("ShowRewardedVideo: skip showing rewarded video"), 2) << "an empty callback still logs";
}

TEST_F(AdAndPrefsTest, PreferencesAreSavedOnGoingToTheBackgroundOnly) {
  AddScene("other", R"({"objects": []})");
  LoadScene("base", R"({"objects": [{"name": "Saver", "components": [{"type": "PreferencesSaver"}]}]})");
  eng::Prefs::SetInt("before", 1);
  engine->SetPaused(true);
  // Set while paused, so it could reach the disk only through a save on resume; the reload below
  // would then bring it back.
  eng::Prefs::SetInt("after", 2);
  engine->SetPaused(false);
  eng::Prefs::Reload(); // what is on disk
  EXPECT_EQ(eng::Prefs::GetInt("before"), 1);
  EXPECT_FALSE(eng::Prefs::HasKey("after")) << "resuming must not save";

  // Single mode replaces the base scene, so the saver object must outlive the scene it was loaded
  // with.
  eng::SceneManager::LoadScene("other", eng::LoadSceneMode::Single);
  Step();
  EXPECT_NE(engine->FindGameObject("Saver"), nullptr) << "the saver survives scene changes";
}

} // namespace
