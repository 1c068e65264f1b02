// A shortened drawn soak: plays through the offscreen renderer in one GL context, with the live
// GL objects the same at the first play of every game and none left between games (the full
// thousand: wallbreak --soak 1000 --draw).
#include <gtest/gtest.h>

#include "app/Runner.hpp"
#include "app/Soak.hpp"

namespace {

TEST(DrawnSoak, GlObjectsStayFlatAcrossGames) {
  app::RegisterAllTypes();
  app::SoakOptions o;
  // Games of three stages (a game of all the stages is hundreds of random plays): several games
  // with this seed in a few seconds.
  o.lastStage = 3;
  o.plays = 45;
  o.seed = 1;
  o.maxPlaySeconds = 10;
  o.draw = true;
  o.drawWidth = 90;
  o.drawHeight = 160;
  app::SoakReport r = app::RunSoak(o);
  std::printf("%s", app::FormatSoakReport(r).c_str());
  if (!r.drawn) GTEST_SKIP() << "no offscreen GL here: " << r.drawError;
  ASSERT_GE(r.games, 2);
  EXPECT_EQ(r.errorLines, 0) << r.firstError;
  EXPECT_GT(r.glStart.textures, 0);
  EXPECT_GT(r.glStart.buffers, 0);
  EXPECT_GT(r.glStart.vertexArrays, 0);
  EXPECT_GT(r.glStart.programs, 0);
  EXPECT_EQ(r.glEnd, r.glStart) << r.glEnd.ToString();
  EXPECT_EQ(r.glIdleStart, eng::GlObjectCounts{}) << r.glIdleStart.ToString();
  EXPECT_EQ(r.glIdleEnd, eng::GlObjectCounts{}) << r.glIdleEnd.ToString();
}

} // namespace
