/*
 * Routes the static facade calls to whichever SDK object sits in a slot, and implements the
 * desktop versions and the Facebook test double. The facades look the slot up on each call, so an
 * object put in place by Use answers from the next call on. Both Facebook implementations end an
 * initialisation in one finishing step that records the result and then runs the callback. That
 * step runs inside Init when no running engine takes calls, and otherwise from a task scheduled on
 * the engine.
 */
#include "engine/platform/Sdk.hpp"

#include <utility>

#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/Services.hpp"

namespace eng::sdk {

namespace {
constexpr const char* kChannel = "sdk";

// The SDKs in use: an engine starts with those the program chose before making it.
struct FacebookInUse {
  std::shared_ptr<IFacebookSdk> sdk = std::make_shared<DesktopFacebookSdk>();
};
struct AnalyticsInUse {
  std::shared_ptr<IGameAnalyticsSdk> sdk = std::make_shared<DesktopGameAnalytics>();
};
std::shared_ptr<IFacebookSdk>& FacebookSlot() { return InheritedService<FacebookInUse>().sdk; }
std::shared_ptr<IGameAnalyticsSdk>& AnalyticsSlot() { return InheritedService<AnalyticsInUse>().sdk; }
} // namespace

bool FB::IsInitialized() { return Current().IsInitialized(); }
void FB::Init(IFacebookSdk::InitDelegate onInitComplete, IFacebookSdk::HideDelegate onHideUnity,
              const std::string& authResponse) {
  Current().Init(std::move(onInitComplete), std::move(onHideUnity), authResponse);
}
void FB::ActivateApp() { Current().ActivateApp(); }
IFacebookSdk& FB::Use(std::shared_ptr<IFacebookSdk> sdk) {
  // The slot gives up its reference to the old object here. Unless something else owns that
  // object, references from an earlier Current() dangle and its pending initialisation is dropped,
  // callback included.
  FacebookSlot() = sdk ? std::move(sdk) : std::make_shared<DesktopFacebookSdk>();
  return *FacebookSlot();
}
IFacebookSdk& FB::Current() { return *FacebookSlot(); }

void GameAnalytics::Initialize() { Current().Initialize(); }
IGameAnalyticsSdk& GameAnalytics::Use(std::shared_ptr<IGameAnalyticsSdk> sdk) {
  AnalyticsSlot() = sdk ? std::move(sdk) : std::make_shared<DesktopGameAnalytics>();
  return *AnalyticsSlot();
}
IGameAnalyticsSdk& GameAnalytics::Current() { return *AnalyticsSlot(); }

bool DesktopFacebookSdk::IsInitialized() const {
  Log::Debug(kChannel, std::string("FB.IsInitialized: ") + text::Of(initialized_));
  return initialized_;
}

void DesktopFacebookSdk::Init(InitDelegate onInitComplete, HideDelegate, const std::string&) {
  Log::Debug(kChannel, "FB.Init");
  // On this path the callback runs before Init returns, so a caller must have its own state ready
  // beforehand.
  if (!RunningEngineTakesCalls()) {
    Finish(true, onInitComplete);
    return;
  }
  // The real SDK answers from its own thread some time later; a frame later keeps callers honest
  // about not waiting for it.
  ScheduleOnRunningEngine(
      [weak = weak_from_this(), cb = std::move(onInitComplete)] {
        // The weak reference does not prolong the life of a replaced SDK. Once locked, it keeps
        // the object alive through the callback, even if that callback calls FB::Use.
        if (auto self = weak.lock()) self->Finish(true, cb);
      },
      1);
}

void DesktopFacebookSdk::Finish(bool success, const InitDelegate& onInitComplete) {
  // Set before the callback runs, so a callback that asks IsInitialized sees the new result.
  initialized_ = success;
  Log::Debug(kChannel, success ? "FB.Init complete" : "FB.Init failed");
  if (onInitComplete) onInitComplete();
}

void DesktopFacebookSdk::ActivateApp() { Log::Debug(kChannel, "FB.ActivateApp"); }

void DesktopGameAnalytics::Initialize() { Log::Debug(kChannel, "GameAnalytics.Initialize"); }

bool FacebookSdkDouble::IsInitialized() const {
  calls.push_back("IsInitialized");
  // With startsInitialized true and outcome Fail, this answers true until FinishInit has run and
  // false afterwards.
  return initializedSet_ ? initialized_ : startsInitialized;
}

void FacebookSdkDouble::Init(InitDelegate onInitComplete, HideDelegate onHideUnity, const std::string&) {
  calls.push_back("Init");
  ++initCalls;
  pendingInit = std::move(onInitComplete);
  hide = std::move(onHideUnity);
  if (finishByHand) return;
  if (RunningEngineTakesCalls())
    ScheduleOnRunningEngine(
        [weak = weak_from_this()] {
          if (auto self = weak.lock()) self->FinishInit();
        },
        1);
  else
    FinishInit();
}

void FacebookSdkDouble::FinishInit() {
  initializedSet_ = true;
  // The outcome is read at the finish, not at Init, so a test may still change it in between.
  initialized_ = outcome == Outcome::Succeed;
  // Emptying pendingInit before the call lets the callback start another Init without losing its
  // new delegate, and makes a repeated FinishInit call nothing.
  if (auto cb = std::exchange(pendingInit, nullptr)) cb();
}

void FacebookSdkDouble::ActivateApp() {
  calls.push_back("ActivateApp");
  ++activateCalls;
}

} // namespace eng::sdk
