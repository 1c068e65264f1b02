#include "services/AdManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Sdk.hpp"

using eng::Log;
using eng::sdk::FB;

void AdManager::InitializeManager() { InitializePlugins(); }

void AdManager::ResumePlugins(bool) {}

void AdManager::InitializePlugins() {
  if (FB::IsInitialized()) {
    FB::ActivateApp();
    return;
  }
  // The SDK calls back later, possibly after this asset is gone; the handles make that harmless.
  eng::Ref<AdManager> self(this);
  FB::Init(
      [self] {
        if (self.isAlive()) self->InitCallback();
      },
      [self](bool shown) {
        if (self.isAlive()) self->OnHideGame(shown);
      },
      {});
  Log::Info("FB!!");
}

void AdManager::InitCallback() {
  // Being called back does not prove success, so the state is asked for again.
  if (FB::IsInitialized())
    FB::ActivateApp();
  else
    Log::Info("Failed to Initialize the Facebook SDK");
}

void AdManager::OnHideGame(bool) {}

void AdManager::SetCallback() {}

// The stored callback stays stored (an ad event may invoke it again), but it runs from a copy: a
// callback that starts a new request of its kind overwrites the field while it is still running.
static void InvokeStored(const AdManager::OnComplete& stored) {
  if (!stored) return;
  AdManager::OnComplete running = stored;
  running();
}

void AdManager::ShowRewardedVideo(OnComplete callback) {
  _callback = std::move(callback);
  Log::Info("ShowRewardedVideo: skip showing rewarded video");
  InvokeStored(_callback);
}

void AdManager::InitInterstitial(const eng::Ref<eng::Component>&) { Log::Info("InitInterstitial"); }

void AdManager::ShowInterstitial(const eng::Ref<eng::Component>&, OnComplete callback) {
  _interstitial_callback = std::move(callback);
  Log::Info("ShowInterstitial: skip showing interstitial");
  InvokeStored(_interstitial_callback);
}

void AdManager::RewardedVideoAdOpenedEvent() { Log::Info("RewardedVideoAdOpenedEvent"); }
void AdManager::RewardedVideoAdClosedEvent() { Log::Info("RewardedVideoAdClosedEvent"); }
void AdManager::RewardedVideoAvailabilityChangedEvent(bool) {}
void AdManager::RewardedVideoAdStartedEvent() { Log::Info("RewardedVideoAdStartedEvent"); }
void AdManager::RewardedVideoAdEndedEvent() { Log::Info("RewardedVideoAdEndedEvent"); }
void AdManager::InterstitialAdShowSucceededEvent() { Log::Info("InterstitialAdShowSucceededEvent"); }
void AdManager::InterstitialAdClickedEvent() { Log::Info("InterstitialAdClickedEvent"); }
void AdManager::InterstitialAdClosedEvent() {
  Log::Info("InterstitialAdClosedEvent");
  InvokeStored(_interstitial_callback);
}
void AdManager::InterstitialAdReadyEvent() { Log::Info("InterstitialAdReadyEvent"); }
void AdManager::InterstitialAdOpenedEvent() { Log::Info("InterstitialAdOpenedEvent"); }
