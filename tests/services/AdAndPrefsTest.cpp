/*
 * Checks two services against a running engine. Ad requests show nothing: they log a line and call
 * the completion callback before returning, even when that callback starts another request. The
 * preferences saver writes to disk when the program is paused, not when it resumes, and it
 * outlives a scene change. The fixture registers the service types after the engine is up, so that
 * scene text can name them.
 */
#include <gtest/gtest.h>

#include <memory>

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
  // Each callback copies the newest log line at the moment it runs, so the expected strings prove
  // that the skip line is logged before completion. Comparing `seen` without running a frame
  // proves that the call is synchronous.
  ads->ShowRewardedVideo([&] { seen.push_back("rewarded after: " + log->infoLines().back()); });
  ads->ShowInterstitial(eng::Ref<eng::Component>(),
                        [&] { seen.push_back("interstitial after: " + log->infoLines().back()); });
  // Calling an empty std::function would throw, so the manager has to test it first. The count of
  // 2 below is this request plus the first one.
  ads->ShowRewardedVideo({});
  ads->InitInterstitial(eng::Ref<eng::Component>());
  EXPECT_EQ(seen, (std::vector<std::string>{"rewarded after: ShowRewardedVideo: skip showing rewarded video",
                                            "interstitial after: ShowInterstitial: skip showing interstitial"}));
  EXPECT_EQ(log->infoLines().back(), "InitInterstitial");
  EXPECT_EQ(log->Count("ShowRewardedVideo: skip showing rewarded video"), 2) << "an empty callback still logs";
}

// A completion callback that starts a new request of its kind replaces the stored callback while
// it is still running; what it captured must outlive that. The capture's destructor tells.
TEST_F(AdAndPrefsTest, ACallbackThatStartsANewRequestOfItsKindKeepsRunningIntact) {
  using Show = void (*)(AdManager&, AdManager::OnComplete);
  // Lambdas that capture nothing convert to plain function pointers, which lets one loop drive
  // both kinds of request.
  const std::pair<const char*, Show> kinds[] = {
      {"rewarded video", [](AdManager& a, AdManager::OnComplete cb) { a.ShowRewardedVideo(std::move(cb)); }},
      {"interstitial",
       [](AdManager& a, AdManager::OnComplete cb) { a.ShowInterstitial(eng::Ref<eng::Component>(), std::move(cb)); }},
  };
  // The flag lives outside the object, so it can still be read after the capture is gone.
  struct Capture {
    explicit Capture(bool* d) : destroyed(d) {}
    ~Capture() { *destroyed = true; }
    bool* destroyed;
  };
  for (const auto& [kind, show] : kinds) {
    SCOPED_TRACE(kind);
    auto ads = AdManager::Instance();
    // Starts as true so that a callback that never runs fails the check below too.
    bool destroyed = false, destroyedWhileRunning = true;
    int inner = 0;
    auto capture = std::make_shared<Capture>(&destroyed);
    // (an init-capture: clang 14 cannot capture a structured binding by name)
    show(*ads, [&, show = show, capture] {
      // This request completes inside the outer callback and overwrites the stored one, so the
      // flag is sampled only after it.
      show(*ads, [&] { ++inner; });
      destroyedWhileRunning = destroyed;
      EXPECT_EQ(capture->destroyed, &destroyed);
    });
    // Drops the test's own reference. From here `destroyed` can be true only if the manager no
    // longer holds the outer callback either.
    capture.reset();
    EXPECT_EQ(inner, 1);
    EXPECT_FALSE(destroyedWhileRunning) << "the running callback was freed by the request it made";
    EXPECT_TRUE(destroyed) << "the replaced callback is released once it returns";
  }
}

TEST_F(AdAndPrefsTest, PreferencesAreSavedOnGoingToTheBackgroundOnly) {
  AddScene("other", R"({"objects": []})");
  LoadScene("base", R"({"objects": [{"name": "Saver", "components": [{"type": "PreferencesSaver"}]}]})");
  // Set before the pause, so it should reach the disk; "after" is set while paused and would reach
  // it only if resuming saved.
  eng::Prefs::SetInt("before", 1);
  SetPaused(true);
  eng::Prefs::SetInt("after", 2);
  SetPaused(false);
  eng::Prefs::Reload(); // what is on disk
  EXPECT_EQ(eng::Prefs::GetInt("before"), 1);
  EXPECT_FALSE(eng::Prefs::HasKey("after")) << "resuming must not save";

  // Single mode replaces the scene the saver was loaded with, so finding it after a frame shows
  // that it was kept apart from that scene.
  eng::SceneManager::LoadScene("other", eng::LoadSceneMode::Single);
  Step();
  EXPECT_NE(FindGameObject("Saver"), nullptr) << "the saver survives scene changes";
}

} // namespace
