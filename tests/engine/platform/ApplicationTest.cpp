/*
 * Checks which identifier the engine reports and where it puts its cache, preferences and
 * screenshots. One test runs under the fixture's data directory; the other gives its engines no
 * directory, so environment variables decide. That test points HOME and the two XDG variables into
 * a temporary directory through scope guards, then builds a new engine for each combination of
 * identifier and variables.
 */
#include "engine/platform/Application.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Prefs.hpp"
#include "tests/common/EngineFixture.hpp"

namespace {

using ApplicationTest = testing_support::EngineFixture;

TEST_F(ApplicationTest, DirectoriesFollowTheEngineConfiguration) {
  EXPECT_EQ(eng::Application::identifier(), testing_support::kTestAppId);
  std::filesystem::path cache = eng::Application::temporaryCachePath();
  EXPECT_EQ(cache, dataDir / "cache");
  EXPECT_TRUE(std::filesystem::is_directory(cache)) << "made on first use";
  EXPECT_EQ(eng::Application::streamingAssetsPath(), eng::Assets::dir());
}

} // namespace

namespace {

// Sets an environment variable (or removes it, for null) for one scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer getenv returned. old_ stays disengaged when the variable was not set, which differs
    // from set but empty, and the destructor chooses between setenv and unsetenv by it.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name must outlive the guard; the string literals used below
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

} // namespace

TEST(ApplicationUserDirs, FollowXdgThenHomeUnderTheIdentifierTheProgramSets) {
  testing_support::TempDir tempHome;
  const std::filesystem::path home = tempHome.path();
  // The program's own identifier, or none: the engine's neutral one, never a game's.
  for (const char* setId : {"org.example.game", static_cast<const char*>(nullptr)}) {
    const std::string id = setId ? setId : "eng.app";
    struct Case {
      const char *data, *cache; // XDG_DATA_HOME, XDG_CACHE_HOME relative to home; null: unset
      std::filesystem::path prefs, cacheDir;
    } cases[] = {
        {nullptr, nullptr, home / ".local/share" / id / "prefs.json", home / ".cache" / id},
        {"d", "c", home / "d" / id / "prefs.json", home / "c" / id},
        {"", "", home / ".local/share" / id / "prefs.json", home / ".cache" / id}, // empty counts as unset
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.data ? c.data : "(unset)"));
      // Null and "" both give an empty string here; the guards below tell them apart, removing the
      // variable for null and setting it to empty for "".
      const std::string data = c.data && *c.data ? (home / c.data).string() : "";
      const std::string cache = c.cache && *c.cache ? (home / c.cache).string() : "";
      // Declared before the engine, so destroyed after it: the engine shuts down while the
      // variables still point into the temporary home.
      ScopedEnv h("HOME", home.c_str());
      ScopedEnv d("XDG_DATA_HOME", c.data ? data.c_str() : nullptr);
      ScopedEnv k("XDG_CACHE_HOME", c.cache ? cache.c_str() : nullptr);
      eng::EngineConfig config;
      config.consoleLog = false;
      if (setId) config.appId = setId;
      eng::Engine engine(config); // no data directory of its own: the user's
      EXPECT_EQ(eng::Application::identifier(), id);
      EXPECT_EQ(std::filesystem::path(eng::Prefs::filePath()), c.prefs);
      EXPECT_EQ(std::filesystem::path(eng::Application::temporaryCachePath()), c.cacheDir);
      EXPECT_EQ(std::filesystem::path(eng::Application::screenshotsPath()), c.prefs.parent_path() / "screenshots");
      EXPECT_TRUE(std::filesystem::is_directory(c.cacheDir) && std::filesystem::is_directory(c.prefs.parent_path()));
    }
  }
  // Each engine ended with its loop iteration, so none is left here.
  EXPECT_EQ(eng::Application::identifier(), "eng.app") << "with no engine running";
}
