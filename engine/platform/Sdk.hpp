#pragma once
// The outside SDKs the game talks to (Facebook, GameAnalytics), reached through the static
// facades FB and GameAnalytics. Behind each facade sits one implementation: the desktop one by
// default (initialisation succeeds in a later frame; every call is written to the debug
// channel "sdk"), a phone's real SDK binding, or a test double.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::sdk {

class IFacebookSdk {
public:
  using InitDelegate = std::function<void()>;
  using HideDelegate = std::function<void(bool isGameShown)>;
  virtual ~IFacebookSdk() = default;
  // True once initialisation has finished successfully.
  virtual bool IsInitialized() const = 0;
  // Starts initialisation and returns; `onInitComplete` runs once later, on success or failure.
  virtual void Init(InitDelegate onInitComplete, HideDelegate onHideUnity, const std::string& authResponse) = 0;
  virtual void ActivateApp() = 0;
};

class IGameAnalyticsSdk {
public:
  virtual ~IGameAnalyticsSdk() = default;
  virtual void Initialize() = 0;
};

// The Facebook SDK as game code calls it.
class FB {
public:
  static bool IsInitialized();
  static void Init(IFacebookSdk::InitDelegate onInitComplete, IFacebookSdk::HideDelegate onHideUnity = {},
                   const std::string& authResponse = {});
  static void ActivateApp();
  // Replaces the implementation (null: a fresh desktop one). Returns the one now in use.
  static IFacebookSdk& Use(std::shared_ptr<IFacebookSdk> sdk);
  static IFacebookSdk& Current();
};

class GameAnalytics {
public:
  static void Initialize();
  static IGameAnalyticsSdk& Use(std::shared_ptr<IGameAnalyticsSdk> sdk);
  static IGameAnalyticsSdk& Current();
};

// Desktop: initialisation completes successfully one frame after Init (at once when no engine
// runs frames); the game is never hidden.
// Both implementations are held by shared_ptr (FB::Use takes one): a pending initialisation
// finishes only while its SDK object is still alive.
class DesktopFacebookSdk : public IFacebookSdk, public std::enable_shared_from_this<DesktopFacebookSdk> {
public:
  bool IsInitialized() const override;
  void Init(InitDelegate onInitComplete, HideDelegate onHideUnity, const std::string& authResponse) override;
  void ActivateApp() override;

protected:
  // Runs when the pending initialisation finishes; `success` says how.
  void Finish(bool success, const InitDelegate& onInitComplete);
  bool initialized_ = false;
};

class DesktopGameAnalytics : public IGameAnalyticsSdk {
public:
  void Initialize() override;
};

// Test double: records every call in order; initialisation can be set to fail, to finish only
// when the test says so, or the SDK can start out already initialised.
class FacebookSdkDouble : public IFacebookSdk, public std::enable_shared_from_this<FacebookSdkDouble> {
public:
  enum class Outcome { Succeed, Fail };
  bool startsInitialized = false;
  Outcome outcome = Outcome::Succeed;
  bool finishByHand = false; // true: nothing finishes until FinishInit()

  mutable std::vector<std::string> calls; // "IsInitialized", "Init", "ActivateApp"
  int initCalls = 0, activateCalls = 0;
  InitDelegate pendingInit;
  HideDelegate hide;

  bool IsInitialized() const override;
  void Init(InitDelegate onInitComplete, HideDelegate onHideUnity, const std::string& authResponse) override;
  void ActivateApp() override;
  // Completes the pending initialisation now with `outcome`.
  void FinishInit();

private:
  bool initialized_ = false;
  bool initializedSet_ = false;
};

class GameAnalyticsDouble : public IGameAnalyticsSdk {
public:
  int initializeCalls = 0;
  void Initialize() override { ++initializeCalls; }
};

} // namespace eng::sdk
