/*
 * Checks the texture loading helpers against real files, first through a URL request and then
 * straight from a path. The fixture fills a temporary directory with a small valid PNG and a file
 * that is not an image, and a loopback server can offer that same directory over HTTP. The request
 * tests step engine frames until the returned task finishes, then look at its result and at the
 * captured log. The path tests look at image sizes, thrown errors and how many textures stay
 * alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Assets.hpp"
#include "engine/core/EngineInternal.hpp"
#include "services/Texture2DUtil.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/engine/platform/LoopbackServer.hpp"

using eng::Ref;
using eng::Texture2D;
using Quorvel::Texture2DUtil;
using Quorvel::Texture2DUtilAsync;

namespace {

class TextureUtilTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Texture2D image(2, 3);
    // The red pixel is in the last column and last row of the 2 by 3 image, so a decoder that
    // flips the image or swaps its axes will not have it at (1, 2).
    image.SetPixel(1, 2, eng::Color(1, 0, 0, 1));
    Write("image.png", image.EncodeToPNG());
    // This file opens and reads normally but has no PNG signature, which separates a decoding
    // failure from a reading failure.
    Write("garbage.png", std::vector<uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'});
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Frames in real time until the task is done (network transfers take wall-clock time).
  template <typename T>
  bool Finish(eng::Task<T>& task) {
    // Each pass sleeps at least 1 ms, so a stuck task is given up after ten seconds or more and
    // the caller gets false instead of a hang.
    for (int i = 0; i < 10000 && !task.isDone(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return task.isDone();
  }
  testing_support::TempDir dir;
};

TEST_F(TextureUtilTest, WebRequestDecodesFileAndLoopbackImages) {
  testing_support::LoopbackServer server(dir.path());
  for (auto [url, nonReadable] :
       {std::pair{"file://" + (dir.path() / "image.png").string(), false}, std::pair{server.Url("image.png"), true}}) {
    SCOPED_TRACE(url);
    auto task = Texture2DUtilAsync::WebRequest(url, nonReadable, eng::CancellationToken::None());
    ASSERT_TRUE(Finish(task));
    Ref<Texture2D> tex = task.Result();
    ASSERT_TRUE(tex.isAlive());
    EXPECT_EQ(tex->width(), 2);
    EXPECT_EQ(tex->height(), 3);
    EXPECT_EQ(tex->isReadable(), !nonReadable);
    // Pixels are read back just from the readable copy; the other one has been asked to give up
    // its pixel access.
    if (!nonReadable) {
      EXPECT_EQ(tex->GetPixel32(1, 2), (eng::Color32{255, 0, 0, 255}));
    }
  }
  EXPECT_TRUE(log->errorLines().empty());
}

TEST_F(TextureUtilTest, CancelledDuringTheDownloadGivesNothingAndSaysNothing) {
  testing_support::LoopbackServer server(dir.path());
  eng::CancellationTokenSource cts;
  auto task = Texture2DUtilAsync::WebRequest(server.Url("image.png"), false, cts.token());
  // No frame has been stepped yet, so the transfer must still be pending. If it were already done,
  // the cancel below would test nothing.
  ASSERT_FALSE(task.isDone());
  cts.Cancel();
  ASSERT_TRUE(Finish(task));
  EXPECT_TRUE(task.Result().isNull());
  EXPECT_TRUE(log->errorLines().empty());
  EXPECT_TRUE(log->infoLines().empty());
}

TEST_F(TextureUtilTest, FailuresGiveNothingAndOneErrorLineNamingTheAddress) {
  testing_support::LoopbackServer server(dir.path());
  // The three cases fail at different stages: the server has no such file, the body arrives but is
  // not an image, and the address has no scheme.
  for (std::string url : {server.Url("missing.png"), server.Url("garbage.png"), std::string("nowhere/x.png")}) {
    SCOPED_TRACE(url);
    // Clearing for each address makes the count of one error line belong to this request alone.
    log->Clear();
    auto task = Texture2DUtilAsync::WebRequest(url, false, eng::CancellationToken::None());
    ASSERT_TRUE(Finish(task));
    EXPECT_TRUE(task.Result().isNull());
    auto errors = log->errorLines();
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test;
    // the reason after the prefix is left open.
    EXPECT_EQ(errors[0].rfind("LoadTexture:" + url + "  is Error: ", 0), 0u) << errors[0];
  }
}

TEST_F(TextureUtilTest, LoadFromPathDecodesAndKeepsATextureForUndecodableBytes) {
  Ref<Texture2D> tex = Texture2DUtil::LoadFromPath((dir.path() / "image.png").string());
  EXPECT_EQ(tex->width(), 2);
  EXPECT_EQ(tex->height(), 3);
  Ref<Texture2D> garbage = Texture2DUtil::LoadFromPath((dir.path() / "garbage.png").string());
  // Bytes that can be read but not decoded still give a live texture, one pixel wide, and no
  // exception. An exception is kept for files that cannot be read.
  EXPECT_TRUE(garbage.isAlive());
  EXPECT_EQ(garbage->width(), 1);
  EXPECT_THROW(Texture2DUtil::LoadFromPath((dir.path() / "absent.png").string()), eng::IOError);
}

// Every failure to read is the promised IOError naming the path, and no texture is left behind.
TEST_F(TextureUtilTest, LoadFromPathFailuresRaiseIOErrorNamingThePathAndLeaveNoTexture) {
  auto liveTextures = [&] {
    return std::count_if(eng::EngineInternal::LooseObjects(*engine).begin(),
                         eng::EngineInternal::LooseObjects(*engine).end(),
                         [](const auto& o) { return dynamic_cast<Texture2D*>(o.get()) != nullptr; });
  };
  std::filesystem::create_directory(dir.path() / "folder.png");
  // On Linux /proc/self/mem opens, but a read at offset 0 fails because nothing is mapped at that
  // address. It therefore gets past a check that just looks at whether the file opened.
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing file", (dir.path() / "absent.png").string()},
      {"directory", (dir.path() / "folder.png").string()},
      {"file whose read fails (opens, then EIO)", "/proc/self/mem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is taken again for each case, so textures from earlier work do not matter, just
    // the difference this call makes.
    const auto before = liveTextures();
    try {
      Texture2DUtil::LoadFromPath(c.path);
      ADD_FAILURE() << "no error";
    } catch (const eng::IOError& e) {
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not an IOError: " << e.what();
    }
    EXPECT_EQ(liveTextures(), before);
  }
}

} // namespace
