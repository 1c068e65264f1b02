// A shortened soak: a hundred plays with random strokes through the real game flow, with no
// error line and no crash (the full thousand: wallbreak --soak 1000).
#include "app/Soak.hpp"

#include <gtest/gtest.h>

#include "app/Runner.hpp"

namespace {

TEST(Soak, HundredRandomPlaysLogNoErrors) {
  app::RegisterAllTypes();
  app::SoakOptions o;
  o.plays = 100;
  o.seed = 7;
  o.maxPlaySeconds = 20;
  app::SoakReport r = app::RunSoak(o);
  std::printf("%s", app::FormatSoakReport(r).c_str());
  EXPECT_EQ(r.plays, 100);
  EXPECT_EQ(r.errorLines, 0) << r.firstError;
  EXPECT_GT(r.losses, 0);
}

} // namespace
