#include "engine/core/SceneQueue.hpp"

#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"

namespace eng {
namespace {
// Bounds of the loops that run until nothing is left: a resumed task may schedule another
// resume, a destruction may queue more, and shutting down unwinds tasks that wait for each
// other. Each bound is far above what a sane frame needs and stops a loop that never ends.
constexpr int kMaxDestroyRounds = 64;     // rounds of destroys queued by destroys, at the end of a frame
constexpr int kMaxResumeRounds = 1000;    // rounds of resumes scheduled for this frame by resumes
constexpr int kMaxShutdownRounds = 10000; // rounds of unwinding waiting tasks at shutdown
} // namespace

AsyncOperationPtr SceneQueue::RequestLoad(std::string_view name, LoadSceneMode mode, int64_t frame) {
  auto op = std::make_shared<AsyncOperation>();
  sceneOps_.push_back({op, true, std::string(name), mode, 0, frame});
  return op;
}

AsyncOperationPtr SceneQueue::RequestUnload(const std::string& name, int handle, int64_t frame) {
  auto op = std::make_shared<AsyncOperation>();
  sceneOps_.push_back({op, false, name, LoadSceneMode::Additive, handle, frame});
  return op;
}

void SceneQueue::RunSceneOps(int64_t frame, const std::function<void(const std::string&, LoadSceneMode)>& load,
                             const std::function<void(int)>& unload) {
  if (sceneOps_.empty()) return;
  std::vector<SceneOp> ready, later;
  for (auto& op : sceneOps_) (op.requestedFrame < frame ? ready : later).push_back(std::move(op));
  sceneOps_ = std::move(later);
  for (auto& op : ready) {
    if (op.load) {
      try {
        load(op.name, op.mode);
        op.op->Complete();
      } catch (const std::exception& e) {
        std::string msg = std::string("Loading scene '") + op.name + "' failed: " + e.what();
        if (!op.op->awaited()) Log::Error(msg); // else the awaiting task raises it and logs it once

        op.op->Complete(msg);
      }
    } else {
      unload(op.unloadHandle);
      op.op->Complete();
    }
  }
}

void SceneQueue::RunResumes(int64_t frame) {
  for (int guard = 0; guard < kMaxResumeRounds; ++guard) {
    std::vector<Resume> ready;
    std::vector<Resume> later;
    for (auto& r : resumes_) (r.frame <= frame ? ready : later).push_back(std::move(r));
    resumes_ = std::move(later);
    if (ready.empty()) return;
    for (auto& r : ready) {
      if (r.handle)
        r.handle.resume(); // tasks catch and log their own errors
      else if (r.call) {
        try {
          r.call();
        } catch (const EngineError& e) {
          Log::Error(std::string(e.kind()) + ": " + e.what() + "\n  in scheduled call");
        } catch (const std::exception& e) {
          Log::Error(std::string("Error: ") + e.what() + "\n  in scheduled call");
        }
      }
    }
  }
}

void SceneQueue::RunDestroys(const std::function<void(Object&)>& destroy) {
  for (int guard = 0; guard < kMaxDestroyRounds && !pendingDestroy_.empty(); ++guard) {
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& r : batch)
      if (Object* o = r.object()) destroy(*o);
  }
}

void SceneQueue::FailAndUnwind() {
  for (auto& op : sceneOps_) op.op->Complete("the engine shut down");
  sceneOps_.clear();
  for (int guard = 0; guard < kMaxShutdownRounds && !resumes_.empty(); ++guard) {
    auto batch = std::move(resumes_);
    resumes_.clear();
    for (auto& r : batch) {
      if (r.handle)
        r.handle.resume();
      else if (r.call) {
        try {
          r.call();
        } catch (const std::exception&) {
        }
      }
    }
  }
  resumes_.clear();
}

} // namespace eng
