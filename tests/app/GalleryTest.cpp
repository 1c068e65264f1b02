// The stage gallery on the offscreen renderer: a picture of one stage and the contact sheet.
#include "app/Gallery.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/Runner.hpp"

namespace fs = std::filesystem;

namespace {

struct Png {
  int w = 0, h = 0;
  std::set<uint32_t> colours; // distinct colours, to tell a drawn stage from a blank frame
};

Png Read(const std::string& file) {
  Png p;
  int c = 0;
  unsigned char* px = stbi_load(file.c_str(), &p.w, &p.h, &c, 4);
  if (!px) return p;
  for (int i = 0; i < p.w * p.h; i += 97) p.colours.insert(reinterpret_cast<uint32_t*>(px)[i]);
  stbi_image_free(px);
  return p;
}

class Gallery : public ::testing::Test {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    dir = fs::temp_directory_path() / ("gallery-" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(Gallery, OneStageGivesItsPictureAndAContactSheet) {
  app::GalleryOptions o;
  o.dir = (dir / "new" / "folder").string(); // made when missing
  o.onlyStage = 2;
  o.width = 270;
  o.height = 480;
  app::GalleryReport r = app::RunGallery(o);
  for (auto& e : r.errors)
    if (e.find("no offscreen drawing") != std::string::npos) GTEST_SKIP() << e;
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  ASSERT_EQ(r.written, (std::vector<std::string>{o.dir + "/stage2.png", o.dir + "/stages.png"}));
  Png stage = Read(r.written[0]), sheet = Read(r.written[1]);
  EXPECT_EQ(stage.w, 270);
  EXPECT_EQ(stage.h, 480);
  EXPECT_GT(stage.colours.size(), 20u);
  // One tile of a third of the size under its 28-pixel number band, with a 6-pixel gap around it.
  EXPECT_EQ(sheet.w, 90 + 12);
  EXPECT_EQ(sheet.h, 28 + 160 + 12);
}

TEST_F(Gallery, AStageThatIsNotThereIsNamedAndNothingIsWritten) {
  app::GalleryOptions o;
  o.dir = dir.string();
  o.onlyStage = 999;
  app::GalleryReport r = app::RunGallery(o);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("stage999"), std::string::npos) << r.errors[0];
  EXPECT_TRUE(r.written.empty());
}

} // namespace
