/*
 * Checks the helpers that add and unload scenes as tasks, ask whether a scene is loaded and build
 * paths to streaming assets. A task for a known scene needs the engine to run before it is done,
 * so the tests wait for it and then call Result(), which throws if the task failed.
 */
#include "services/SceneUtil.hpp"

#include <gtest/gtest.h>

#include "engine/core/Assets.hpp"
#include "tests/common/EngineFixture.hpp"

using Quorvel::SceneManagerUtil;
using Quorvel::SceneManagerUtilAsync;

namespace {

using SceneUtilTest = testing_support::EngineFixture;

TEST_F(SceneUtilTest, AddAndUnloadCompleteWhenTheEngineHasFinished) {
  LoadScene("base", R"({"objects": []})");
  AddScene("extra", R"({"objects": [{"name": "Thing"}]})");
  // AddScene in the fixture only makes the scene known. Neither a known scene that is not loaded
  // nor an unknown name counts as loaded, and asking about the latter is no error.
  EXPECT_FALSE(SceneManagerUtil::IsLoadedScene("extra"));
  EXPECT_FALSE(SceneManagerUtil::IsLoadedScene("no such scene"));

  auto add = SceneManagerUtilAsync::AddScene("extra");
  // The load must not finish inside the call, so the scene counts as loaded only after the wait
  // below.
  EXPECT_FALSE(add.isDone());
  ASSERT_TRUE(RunUntil([&] { return add.isDone(); }, 10));
  add.Result();
  EXPECT_TRUE(SceneManagerUtil::IsLoadedScene("extra"));
  EXPECT_TRUE(SceneManagerUtil::IsLoadedScene("base")) << "additive";

  auto unload = SceneManagerUtilAsync::UnloadScene("extra");
  ASSERT_TRUE(RunUntil([&] { return unload.isDone(); }, 10));
  unload.Result();
  EXPECT_FALSE(SceneManagerUtil::IsLoadedScene("extra"));
}

TEST_F(SceneUtilTest, UnknownScenesEndTheTaskWithAnErrorNamingThem) {
  auto add = SceneManagerUtilAsync::AddScene("nowhere");
  // An unknown name ends the task at once, without a frame. The call itself does not throw; the
  // error waits in the task until Result().
  ASSERT_TRUE(add.isDone());
  EXPECT_THROW(
      {
        try {
          add.Result();
        } catch (const eng::ArgumentError& e) {
          EXPECT_NE(std::string(e.what()).find("'nowhere'"), std::string::npos);
          // Thrown again so that EXPECT_THROW sees the type after the message has been checked.
          throw;
        }
      },
      eng::ArgumentError);
  auto unload = SceneManagerUtilAsync::UnloadScene("nowhere");
  EXPECT_THROW(unload.Result(), eng::ArgumentError);
}

TEST_F(SceneUtilTest, StreamingAssetPathKeepsTheWholeRelativePath) {
  EXPECT_EQ(Quorvel::StreamingAssetUtil::GetPath("levels/extra/one.json"),
            eng::Assets::dir() + "/levels/extra/one.json");
}

} // namespace
