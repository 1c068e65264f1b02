#include "engine/platform/WebRequest.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/common/EngineFixture.hpp"
#include "tests/engine/platform/LoopbackServer.hpp"

using eng::WebRequest;

namespace {

class WebRequestTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before a test reads it.
    std::ofstream(dir.path() / "blob.bin", std::ios::binary)
        .write(payload.data(), static_cast<std::streamsize>(payload.size()));
  }
  // Runs frames until the request is done; false when it has not finished within 10 s.
  bool Finish(const std::shared_ptr<WebRequest>& r) {
    // The sleep lets real time pass between frames for the transfer; a request that is already
    // done runs no frame.
    for (int i = 0; i < 10000 && !r->isDone(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r->isDone();
  }
  testing_support::TempDir dir;
  // 70009 bytes with a high first byte, CR LF and a trailing NUL: text-mode translation or
  // C-string handling on the way would show as a mismatch.
  std::string payload = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(70000, 'x') + std::string(1, '\0');
};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(WebRequestTest, FileAndLoopbackDownloadsCompleteInLaterFrames) {
  testing_support::LoopbackServer server(dir.path());
  for (std::string url : {"file://" + (dir.path() / "blob.bin").string(), server.Url("blob.bin")}) {
    SCOPED_TRACE(url);
    auto r = WebRequest::Get(url);
    auto op = r->SendWebRequest();
    EXPECT_FALSE(op->isDone()) << "nothing is fetched inside the call";
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(r->result(), WebRequest::Result::Success) << r->error();
    EXPECT_EQ(r->data(), Bytes(payload));
    EXPECT_TRUE(op->error().empty());
  }
}

TEST_F(WebRequestTest, FailuresNameTheAddressAndCarryNoData) {
  testing_support::LoopbackServer server(dir.path());
  struct Case {
    std::string url;
    WebRequest::Result result;
    std::string mentions;
  } cases[] = {
      {server.Url("missing.png"), WebRequest::Result::ProtocolError, "404"},
      {"file://" + (dir.path() / "missing.png").string(), WebRequest::Result::ConnectionError, "missing.png"},
      {"ftp://127.0.0.1/x.png", WebRequest::Result::ConnectionError, "unsupported address"},
      {"textures/x.png", WebRequest::Result::ConnectionError, "unsupported address"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = WebRequest::Get(c.url);
    auto op = r->SendWebRequest();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r->result(), c.result);
    EXPECT_NE(r->error().find(c.url), std::string::npos) << r->error();
    EXPECT_NE(r->error().find(c.mentions), std::string::npos) << r->error();
    EXPECT_TRUE(r->data().empty());
    EXPECT_EQ(op->error(), r->error());
  }
}

TEST_F(WebRequestTest, ShutdownAndAbortEndPendingTransfers) {
  testing_support::LoopbackServer server(dir.path());
  auto aborted = WebRequest::Get(server.Url("blob.bin"));
  auto op = aborted->SendWebRequest();
  // No frame runs between the abort and the checks, so both objects must change state inside the
  // call.
  aborted->Abort();
  EXPECT_EQ(aborted->result(), WebRequest::Result::Aborted);
  EXPECT_TRUE(op->isDone());

  auto pending = WebRequest::Get(server.Url("blob.bin"));
  pending->SendWebRequest();
  StopEngine();
  EXPECT_EQ(pending->result(), WebRequest::Result::Aborted);
  EXPECT_THROW(pending->SendWebRequest(), eng::InvalidOperationError) << "a request is sent once";
  // Leaves the test with a running engine, as it began.
  StartEngine({});
}

} // namespace
