#pragma once
// Hands a text, an optional link and an optional PNG image to the Android share sheet and
// reports back when the user returns to the game. Without the Java bridge (desktop) the text and
// link go to the clipboard, the image's path is logged, and the completion callback fires on the
// next resume or the next frame, whichever comes first.
#include <functional>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/platform/JavaBridge.hpp"

namespace Quorvel {

class SocialShare {
public:
  enum class SocialResult { Unknown = 0, Success = 1, Cancel = 2, iOS_PhotoSuccess = 3, iOS_PhotoNoPermission = 4 };
  // Accepted by every share and never invoked on Android.
  using CallbackShare = std::function<void(SocialResult)>;
  // Invoked once when the user comes back from the share sheet.
  using CallbackComplete = std::function<void()>;

  // `rect`: the on-screen area of the asking control in viewport units (not used on Android).
  // `textureUrl`: a file-system path of a PNG image. Bridge errors pass to the caller.
  static void Share(CallbackShare callbackShare, CallbackComplete callbackComplete, eng::Rect rect,
                    const std::string& text);
  static void Share(CallbackShare callbackShare, CallbackComplete callbackComplete, eng::Rect rect,
                    const std::string& text, const std::string& url);
  static void Share(CallbackShare callbackShare, CallbackComplete callbackComplete, eng::Rect rect,
                    const std::string& text, const std::string& url, const std::string& textureUrl);

private:
  static void _Share(CallbackShare callbackShare, CallbackComplete callbackComplete, eng::Rect rect, std::string text,
                     const std::string& url, const std::string& textureUrl);
  static eng::java::JavaObject GetActivity();
};

// On the helper object of one share: fires `Callback` when the application resumes.
class SocialShareCallbackAndroid : public eng::Component {
public:
  std::function<void()> Callback;

  // Fires the callback (once; later calls do nothing).
  void Fire();

protected:
  void OnAppPause(bool pause) override;
  void OnAppFocus(bool hasFocus) override;
};

} // namespace Quorvel
