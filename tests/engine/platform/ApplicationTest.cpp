/*
 * Checks that the application's identifier and directories match the configuration the test engine
 * runs with.
 */
#include "engine/platform/Application.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Assets.hpp"
#include "tests/common/EngineFixture.hpp"

namespace {

using ApplicationTest = testing_support::EngineFixture;

TEST_F(ApplicationTest, DirectoriesFollowTheEngineConfiguration) {
  EXPECT_EQ(eng::Application::identifier(), "com.quorvel.wallbreak");
  // Asking for the path is what makes the directory, so this call comes before the is_directory
  // check.
  std::filesystem::path cache = eng::Application::temporaryCachePath();
  EXPECT_EQ(cache, dataDir / "cache");
  EXPECT_TRUE(std::filesystem::is_directory(cache)) << "made on first use";
  EXPECT_EQ(eng::Application::streamingAssetsPath(), eng::Assets::Dir());
}

} // namespace
