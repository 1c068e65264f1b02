// The pictures the READMEs show are what the program draws now: scripts/pictures.sh draws them
// again into a folder of the test's own, and each is compared with the committed one, allowing
// the few levels by which another GL driver may draw a pixel differently.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/common/EngineFixture.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = QUORVEL_SOURCE_DIR;

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
};

Image Load(const fs::path& file) {
  Image im;
  int channels = 0;
  unsigned char* px = stbi_load(file.c_str(), &im.w, &im.h, &channels, 4);
  if (px) im.rgba.assign(px, px + static_cast<size_t>(im.w) * im.h * 4);
  stbi_image_free(px);
  return im;
}

// How far two pictures of one size are apart: the share of pixels where some channel differs by
// more than `tolerance` levels, and the largest difference of any channel.
struct Difference {
  double share = 0;
  int largest = 0;
};
Difference Compare(const Image& a, const Image& b, int tolerance) {
  Difference d;
  size_t off = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    int worst = 0;
    for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    d.largest = std::max(d.largest, worst);
    off += worst > tolerance;
  }
  d.share = a.rgba.empty() ? 0 : static_cast<double>(off) / static_cast<double>(a.rgba.size() / 4);
  return d;
}

// The pictures a README shows, as paths from the repository's root.
std::set<std::string> PicturesShownBy(const fs::path& readme) {
  std::ifstream in(readme);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  const fs::path folder = fs::relative(readme.parent_path(), kSource);
  std::set<std::string> out;
  const std::regex picture(R"((?:src="|\]\()([^")]+\.png))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), picture); it != std::sregex_iterator(); ++it)
    out.insert((folder / (*it)[1].str()).lexically_normal().string());
  return out;
}

TEST(Pictures, TheCommittedOnesAreWhatTheProgramDrawsNow) {
  testing_support::TempDir tmp;
  const std::string command = "'" + (kSource / "scripts" / "pictures.sh").string() +
                              "' --no-chart --program '" WALLBREAK_PROGRAM "' --into '" + tmp.path().string() +
                              "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  const int status = ::pclose(pipe);
  if (out.find("no offscreen drawing") != std::string::npos || out.find("no screenshots:") != std::string::npos)
    GTEST_SKIP() << "no GL drawing here, so no pictures to compare:\n" << out;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

  std::set<std::string> drawn;
  const std::regex wrote(R"(^wrote (.+)$)");
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (std::smatch m; std::regex_match(line, m, wrote)) drawn.insert(m[1]);
  // Every picture the READMEs show is drawn by the script (the rating chart with the rating,
  // which the test leaves out for its minutes; the Endless pack's chart with the pack, by
  // tools/pack_chart.py).
  std::set<std::string> shown = PicturesShownBy(kSource / "README.md");
  shown.merge(PicturesShownBy(kSource / "engine" / "window" / "README.md"));
  std::set<std::string> expected = drawn;
  expected.insert("docs/difficulty.png");
  expected.insert("docs/endless_difficulty.png");
  // Pictures of a person's play (the window on an X server of its own, driven by real X input, and
  // the page in headless Chromium driven by touch): taken while playing, not drawn by the script.
  for (const char* played : {"app/screenshots/ink-out.png", "app/screenshots/loss-marked.png", "app/screenshots/hint.png",
                             "app/screenshots/stage-select-landscape.png", "app/screenshots/countdown-landscape.png",
                             "web/screenshots/stage1-clear.png"})
    expected.insert(played);
  EXPECT_EQ(shown, expected) << out;

  for (const std::string& name : drawn) {
    SCOPED_TRACE(name);
    const Image now = Load(tmp.path() / name), committed = Load(kSource / name);
    // Each picture on its own: one out of date does not hide the others.
    if (now.rgba.empty() || committed.rgba.empty()) {
      ADD_FAILURE() << (now.rgba.empty() ? "not drawn" : "not committed (or not a PNG)");
      continue;
    }
    if (now.w != committed.w || now.h != committed.h) {
      ADD_FAILURE() << "drawn " << now.w << " x " << now.h << ", committed " << committed.w << " x " << committed.h
                    << "; scripts/pictures.sh draws it again";
      continue;
    }
    // A few levels anywhere, more on a few edge pixels (0.2 %: a thousand of a 540 x 960 frame's
    // half million); a moved button, a new label or a changed stage is more.
    const Difference d = Compare(now, committed, 8);
    EXPECT_LE(d.share, 0.002) << "pixels more than 8 levels off: " << d.share * 100 << " %, the largest difference "
                              << d.largest << " levels; scripts/pictures.sh draws it again";
  }
}

} // namespace
