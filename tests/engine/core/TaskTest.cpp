/*
 * Runs small coroutines on the engine's frame loop and checks when they go on and where their
 * errors end up. A Task starts at once and runs to its first real wait, then Step resumes it in a
 * later frame. An error travels to the task that awaits it, or to the log when the task was let go
 * with Forget. Coroutines here take references to locals of the test, so those locals have to live
 * until the task has ended or the engine has stopped.
 */
#include "engine/core/Task.hpp"

#include <gtest/gtest.h>

#include "engine/core/Time.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class Tasks : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    LoadScene("Base", R"({"objects": []})");
    AddScene("Other", R"({"objects": [{"name": "O"}]})");
  }
};

Task<> LoadAndRecord(std::vector<std::string>& steps) {
  steps.push_back("start f" + std::to_string(Time::frameCount()));
  co_await SceneManager::LoadSceneAsync("Other");
  steps.push_back("loaded f" + std::to_string(Time::frameCount()));
  co_await NextFrame{};
  steps.push_back("next f" + std::to_string(Time::frameCount()));
}

TEST_F(Tasks, ResumeInALaterFrameOnTheMainThread) {
  std::vector<std::string> steps;
  LoadAndRecord(steps).Forget();
  EXPECT_EQ(steps, (std::vector<std::string>{"start f0"})) << "runs at once up to its first wait";
  Step();
  // The load asked for in frame 0 completes in frame 1, and the task goes on within that same
  // Step. NextFrame then costs one more frame.
  EXPECT_EQ(steps.back(), "loaded f1");
  Step();
  EXPECT_EQ(steps.back(), "next f2");
}

Task<int> Already() {
  AsyncOperationPtr op = std::make_shared<AsyncOperation>();
  op->Complete();
  int before = static_cast<int>(Time::frameCount());
  co_await op; // complete already: goes on without yielding
  co_return before == Time::frameCount() ? 1 : 0;
}

TEST_F(Tasks, CompleteOperationDoesNotYield) {
  // No Step is called, so the task can be done here only if its body ran to the end inside this
  // call.
  Task<int> t = Already();
  ASSERT_TRUE(t.isDone());
  EXPECT_EQ(t.Result(), 1);
}

Task<> Fails() {
  co_await NextFrame{};
  throw InvalidOperationError("sequence broke");
}

TEST_F(Tasks, AnErrorEndsTheSequenceAndIsLoggedAsUnhandled) {
  // NextFrame moves the throw into the Step below. The error does not come out of Step but ends in
  // the log.
  Fails().Forget();
  Step();
  auto errors = log->errorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Unhandled"), std::string::npos);
  EXPECT_NE(errors[0].find("sequence broke"), std::string::npos);
}

Task<> AwaitsNothing() { co_await AsyncOperationPtr{}; }

TEST_F(Tasks, AwaitingAMissingOperationFails) {
  // The error is logged without a Step, since awaiting a null pointer throws before any wait
  // begins.
  AwaitsNothing().Forget();
  ASSERT_EQ(log->errorLines().size(), 1u);
  EXPECT_NE(log->errorLines()[0].find("NullReferenceError"), std::string::npos);
}

Task<int> Inner() {
  co_await NextFrame{};
  throw InvalidOperationError("inner");
  co_return 1;
}
Task<> Outer(std::string& caught) {
  try {
    // Inner's error is thrown again at this co_await, so an ordinary catch handles it.
    co_await Inner();
  } catch (const InvalidOperationError& e) {
    caught = e.what();
  }
}

TEST_F(Tasks, AwaitingTaskReceivesTheError) {
  std::string caught;
  Outer(caught).Forget();
  Step(2);
  EXPECT_EQ(caught, "inner");
  // An error caught by the awaiting task counts as handled and is not logged.
  EXPECT_TRUE(log->errorLines().empty());
}

Task<> WaitsForever(bool& unwound) {
  // Its destructor runs when the coroutine's locals are destroyed. The 1000 frames do not pass in
  // the test, so a true flag means the waiting coroutine was taken apart.
  struct Flag {
    bool& f;
    ~Flag() { f = true; }
  } flag{unwound};
  co_await NextFrame{1000};
}

TEST_F(Tasks, PendingTasksUnwindQuietlyAtShutdown) {
  bool unwound = false;
  WaitsForever(unwound).Forget();
  // unwound is still in scope here, as it has to be: stopping the engine runs the destructor that
  // writes to it.
  StopEngine();
  EXPECT_TRUE(unwound);
  StartEngine({});
}

TEST(Cancellation, TokensSeeTheirSource) {
  CancellationTokenSource cts;
  CancellationToken t = cts.token();
  EXPECT_FALSE(t.isCancellationRequested());
  // The token was taken before this call and still sees it, so it shares the source's state and
  // holds no copy.
  cts.Cancel();
  EXPECT_TRUE(t.isCancellationRequested());
  EXPECT_THROW(t.ThrowIfCancellationRequested(), OperationCanceledError);
  EXPECT_FALSE(CancellationToken::None().isCancellationRequested());
}

} // namespace
