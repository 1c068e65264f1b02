#pragma once
// The ad manager: owns the connection to the Facebook SDK and offers rewarded videos and
// interstitials. No ad is ever shown: each show request logs that it skips and completes at once.
#include <functional>
#include <string>

#include "engine/core/Component.hpp"
#include "toolkit/Singleton.hpp"

class AdManager : public Quorvel::Singleton<AdManager> {
public:
  using OnComplete = std::function<void()>;

  static constexpr const char* SEGMENT_KEY_REWARD_MODE = "RewardMode";

  void InitializeManager();
  void ResumePlugins(bool isPaused);
  // Completes at once (before returning) with `callback`, which may be empty.
  void ShowRewardedVideo(OnComplete callback);
  void InitInterstitial(const eng::Ref<eng::Component>& caller);
  void ShowInterstitial(const eng::Ref<eng::Component>& caller, OnComplete callback);

private:
  void InitializePlugins();
  void InitCallback();
  void OnHideGame(bool isGameShown);
  void SetCallback();

  // Ad event handlers; no ad source is wired to them in this build.
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdClickedEvent();
  void InterstitialAdClosedEvent();
  void InterstitialAdReadyEvent();
  void InterstitialAdOpenedEvent();

  OnComplete _callback;
  OnComplete _interstitial_callback;
};
