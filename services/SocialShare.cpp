#include "services/SocialShare.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Device.hpp"

namespace Quorvel {

using eng::java::JavaBridge;
using eng::java::JavaClass;
using eng::java::JavaObject;

namespace {
constexpr const char* kChannel = "share";
}

void SocialShare::Share(CallbackShare callbackShare, CallbackComplete callbackComplete, eng::Rect rect,
                        const std::string& text) {
  _Share(std::move(callbackShare), std::move(callbackComplete), rect, text, {}, {});
}
void SocialShare::Share(CallbackShare callbackShare, CallbackComplete callbackComplete, eng::Rect rect,
                        const std::string& text, const std::string& url) {
  _Share(std::move(callbackShare), std::move(callbackComplete), rect, text, url, {});
}
void SocialShare::Share(CallbackShare callbackShare, CallbackComplete callbackComplete, eng::Rect rect,
                        const std::string& text, const std::string& url, const std::string& textureUrl) {
  _Share(std::move(callbackShare), std::move(callbackComplete), rect, text, url, textureUrl);
}

void SocialShare::_Share(CallbackShare, CallbackComplete callbackComplete, eng::Rect, std::string text,
                         const std::string& url, const std::string& textureUrl) {
  eng::Ref<eng::GameObject> helper = eng::GameObject::Create();
  eng::Ref<SocialShareCallbackAndroid> callback = helper->AddComponent<SocialShareCallbackAndroid>();
  // Firing destroys the helper first and then reports to the caller; the helper goes even when the
  // completion callback is empty.
  callback->Callback = [helper, callbackComplete] {
    eng::Object::Destroy(helper);
    if (callbackComplete) callbackComplete();
  };

  // The link travels inside the text, after a tab. An empty text with a link becomes a tab and the
  // link, so it counts as non-empty below.
  if (!url.empty()) text = text + "\t" + url;

  if (!JavaBridge::IsAvailable()) {
    if (!text.empty()) eng::Clipboard::SetText(text);
    if (!textureUrl.empty()) eng::Log::InfoFormat("Share: image written to {0}", textureUrl);
    eng::ShareSheet::Offer(text, textureUrl); // the browser's share sheet; none on the desktop
    // No share sheet covers the game here, so no resume may ever come: the next frame stands in.
    eng::ScheduleOnRunningEngine(
        [callback] {
          // A resume may already have fired and destroyed the helper before this frame.
          if (callback.isAlive()) callback->Fire();
        },
        1);
    return;
  }

  JavaObject activity = GetActivity();
  JavaObject intent;
  // Released in this order on every way out, the error path included.
  struct Release {
    // References, not copies: the intent is assigned only after this struct is made, and the
    // destructor must dispose that later value.
    JavaObject& intent;
    JavaObject& activity;
    ~Release() {
      intent.Dispose();
      activity.Dispose();
    }
  } release{intent, activity};

  intent = JavaObject("android.content.Intent");
  intent.Call("setAction", {"android.intent.action.SEND"});
  intent.Call("setType", {textureUrl.empty() ? "text/plain" : "image/png"});
  if (!text.empty()) intent.Call("putExtra", {"android.intent.extra.TEXT", text});
  if (!textureUrl.empty()) {
    JavaClass build("android.os.Build$VERSION");
    int sdk = build.GetStaticInt("SDK_INT");
    JavaObject uri;
    // From API level 24 Android rejects file URIs passed to other apps, so the image goes out as a
    // content URI. The authority must match the provider declared in the manifest:
    // com.example.game gives com.example.game.fileprovider. Level 23 still takes the file URI.
    if (sdk >= 24) {
      JavaObject context = activity.CallObject("getApplicationContext");
      JavaObject file("java.io.File", {textureUrl});
      JavaClass provider("androidx.core.content.FileProvider");
      uri =
          provider.CallStaticObject("getUriForFile", {context, eng::Application::identifier() + ".fileprovider", file});
    } else {
      JavaObject file("java.io.File", {textureUrl});
      JavaClass uriClass("android.net.Uri");
      uri = uriClass.CallStaticObject("fromFile", {file});
    }
    intent.Call("putExtra", {"android.intent.extra.STREAM", uri});
  }
  JavaObject chooser = intent.CallStaticObject("createChooser", {intent, ""});
  chooser.Call("putExtra", {"android.intent.extra.EXTRA_INITIAL_INTENTS", intent});
  activity.Call("startActivity", {chooser});
}

JavaObject SocialShare::GetActivity() {
  JavaClass player(eng::java::kPlayerClass);
  return player.GetStaticObject("currentActivity"); // the class handle goes with `player`, also on error
}

// The callback is moved into a local first, so the closure stays alive while it destroys the
// object that held it.
void SocialShareCallbackAndroid::Fire() {
  // One-shot: a second resume (or the desktop's next frame after a resume) must not complete twice.
  if (auto cb = std::exchange(Callback, nullptr)) cb();
}

void SocialShareCallbackAndroid::OnAppPause(bool pause) {
  eng::Log::Debug(kChannel, "OnAppPause:" + eng::text::Of(pause));
  // Going into the background is only logged; coming back completes the share.
  if (!pause) Fire();
}

void SocialShareCallbackAndroid::OnAppFocus(bool hasFocus) {
  eng::Log::Debug(kChannel, "OnAppFocus:" + eng::text::Of(hasFocus));
}

} // namespace Quorvel
