#include "services/SocialShare.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Device.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "services/SampleButtonShare.hpp"
#include "tests/services/JavaFixture.hpp"

using Quorvel::SocialShare;
using Quorvel::SocialShareCallbackAndroid;

namespace {

// The calls that open each expected sequence. Intents are numbered in the order they are created,
// and the numbers start again when the record is cleared.
const std::string kSend = "Intent#1.<init>()\nIntent#1.setAction(String android.intent.action.SEND)\n";
// The closing calls: the chooser is Intent#2 and carries the prepared Intent#1 as an extra. The
// last line has no line break, because the dump ends without one.
const std::string kChooser =
    "Intent.createChooser(Intent Intent#1, CharSequence '')\n"
    "Intent#2.<init>()\n"
    "Intent#2.putExtra(String android.intent.extra.EXTRA_INITIAL_INTENTS, Parcelable Intent#1)\n"
    "Activity.startActivity(Intent Intent#2)";

class SocialShareTest : public JavaFixture {
protected:
  void SetUp() override {
    JavaFixture::SetUp();
    LoadScene("s", R"({"objects": []})");
  }
  // Passes empty values for the arguments these tests do not look at and counts completions, so a
  // callback that fires twice is noticed.
  void Share(const std::string& text, const std::string& url, const std::string& image = {}) {
    SocialShare::Share(
        {}, [this] { ++completed; }, {}, text, url, image);
  }
  // Counts the helper components still alive, which is the number of shares not yet cleaned up.
  int Helpers() { return static_cast<int>(engine->FindObjectsOfType<SocialShareCallbackAndroid>().size()); }
  int completed = 0;
};

TEST_F(SocialShareTest, IntentCallSequences) {
  struct Case {
    const char* what;
    int api;
    // Text and link are joined by a tab, which the dump writes as <TAB>. With a link alone the tab
    // stays in front, with text alone there is none, and with neither the TEXT extra is left out.
    std::string text, url, image, calls;
  } cases[] = {
      {"text and link", 30, "T", "http://l", "",
       kSend +
           "Intent#1.setType(String text/plain)\n"
           "Intent#1.putExtra(String android.intent.extra.TEXT, String T<TAB>http://l)\n" +
           kChooser},
      {"link only", 30, "", "http://l", "",
       kSend +
           "Intent#1.setType(String text/plain)\n"
           "Intent#1.putExtra(String android.intent.extra.TEXT, String <TAB>http://l)\n" +
           kChooser},
      {"nothing", 30, "", "", "", kSend + "Intent#1.setType(String text/plain)\n" + kChooser},
      {"image, API 24", 24, "T", "", "/cache/test.png",
       kSend +
           "Intent#1.setType(String image/png)\n"
           "Intent#1.putExtra(String android.intent.extra.TEXT, String T)\n"
           "Context.getApplicationContext()\n"
           "FileProvider.getUriForFile(Context ApplicationContext, String eng.test.fileprovider, "
           "File /cache/test.png)\n"
           "Intent#1.putExtra(String android.intent.extra.STREAM, Parcelable "
           "content://eng.test.fileprovider/cache/test.png)\n" +
           kChooser},
      {"image, API 23", 23, "", "", "/cache/test.png",
       kSend +
           "Intent#1.setType(String image/png)\n"
           "Uri.fromFile(File /cache/test.png)\n"
           "Intent#1.putExtra(String android.intent.extra.STREAM, Parcelable file:///cache/test.png)\n" +
           kChooser},
  };
  // The baseline is taken after set-up, because the fixture's recorder holds a handle of its own.
  int handles = eng::java::JavaBridge::liveHandles();
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing first leaves in the record just the calls of this case and restarts the intent
    // numbers.
    ClearCalls();
    SetSdk(c.api);
    Share(c.text, c.url, c.image);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(eng::java::JavaBridge::liveHandles(), handles) << "every handle of the call is released";
  }
}

TEST_F(SocialShareTest, BridgeErrorsReleaseTheHandlesAndStillCompleteOnResume) {
  // The provider now answers to another authority than the one the share asks for, so the URI
  // lookup fails in the middle of the sequence, after the intent has been created.
  recorder.CallStatic("setProviderAuthority", {"someone.else"});
  int handles = eng::java::JavaBridge::liveHandles();
  EXPECT_THROW(Share("T", "", "/cache/test.png"), eng::java::JavaError);
  EXPECT_EQ(eng::java::JavaBridge::liveHandles(), handles);
  // The error must stop the sequence before the chooser opens.
  EXPECT_EQ(Calls().find("startActivity"), std::string::npos);
  // The helper remains after the failed call, so the caller still hears of completion on the next
  // resume.
  engine->SetPaused(true);
  engine->SetPaused(false);
  EXPECT_EQ(completed, 1);
}

TEST_F(SocialShareTest, CompletionFiresOnceOnTheFirstResume) {
  Share("T", "");
  Share("U", "");
  EXPECT_EQ(Helpers(), 2);
  // Losing focus and pausing reach the helpers too, but only the change back from paused completes
  // a share.
  engine->SetFocused(false);
  engine->SetPaused(true);
  EXPECT_EQ(completed, 0);
  engine->SetPaused(false);
  EXPECT_EQ(completed, 2) << "both shares complete at the same resume";
  // No frame has run yet, so both helpers still exist and still log this pause and resume. They
  // must remember that they have already fired.
  engine->SetPaused(true);
  engine->SetPaused(false);
  EXPECT_EQ(completed, 2) << "a second resume in the same frame does nothing";
  // The helpers are removed when the frame runs, not inside the resume callback.
  Step();
  EXPECT_EQ(Helpers(), 0);
  // Five events reach two helpers, hence ten lines in pairs. The last four come from the second
  // pause and resume.
  EXPECT_EQ(log->ChannelLines("share"),
            (std::vector<std::string>{"OnAppFocus:False", "OnAppFocus:False", "OnAppPause:True", "OnAppPause:True",
                                      "OnAppPause:False", "OnAppPause:False", "OnAppPause:True", "OnAppPause:True",
                                      "OnAppPause:False", "OnAppPause:False"}));
}

TEST_F(SocialShareTest, WithoutTheBridgeTextGoesToTheClipboardAndCompletionComesNextFrame) {
  eng::java::JavaBridge::Detach();
  Share("T", "http://l", "/cache/test.png");
  EXPECT_EQ(eng::Clipboard::lastText(), "T\thttp://l");
  EXPECT_TRUE(log->Contains("Share: image written to /cache/test.png"));
  EXPECT_EQ(completed, 0);
  // Without Android there is no pause to wait for, so the frame itself completes the share, and
  // the second Step must not do it again.
  Step();
  EXPECT_EQ(completed, 1);
  Step();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Helpers(), 0);
  // Puts back the bridge detached above before the fixture and its recorder are torn down.
  eng::java::StartEmbeddedJvm(QUORVEL_STANDIN_CLASSES);
}

TEST_F(SocialShareTest, SampleButtonWritesAScreenSizedScreenshotAndSharesIt) {
  // A small size with unequal sides, so that swapped width and height would be noticed.
  eng::Screen::SetSize(64, 48);
  auto canvasObject = eng::GameObject::Create("Canvas");
  canvasObject->AddComponent<eng::Canvas>()->UpdatePlacement();
  auto button = eng::GameObject::Create("Share");
  button->transform().SetParent(&canvasObject->transform(), false);
  button->AddComponent<eng::RectTransform>();
  auto share = button->AddComponent<Quorvel::SampleButtonShare>();
  SetSdk(30);
  share->Share();

  std::string path = (std::filesystem::path(eng::Application::temporaryCachePath()) / "test.png").string();
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Starts as 1 by 1, so the size checked below can only come from the decoded file.
  eng::Texture2D decoded(1, 1);
  ASSERT_TRUE(decoded.LoadImage(png));
  EXPECT_EQ(decoded.width(), 64);
  EXPECT_EQ(decoded.height(), 48);
  EXPECT_NE(
      Calls().find("android.intent.extra.TEXT, String Text<TAB>" + std::string(Quorvel::SampleButtonShare::kLink)),
      std::string::npos)
      << Calls();
  // The closing bracket makes the match cover the whole path, so the shared file is the one that
  // was just read.
  EXPECT_NE(Calls().find("File " + path + ")"), std::string::npos) << Calls();
}

} // namespace
