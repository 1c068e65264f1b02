#pragma once
// What the frame loop carries out later: scene loads and unloads (in a later frame's async
// phase), waiting tasks and scheduled calls (in the async phase of their frame), destroyed objects
// (at the end of the frame). The queue keeps them in order and runs them with what the engine
// hands it; it does not know the engine.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Coroutine.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Scene.hpp"

namespace eng {

class SceneQueue {
public:
  // Scene operations requested in frame `frame`, carried out by RunSceneOps in a later frame.
  AsyncOperationPtr RequestLoad(std::string_view name, LoadSceneMode mode, int64_t frame);
  AsyncOperationPtr RequestUnload(const std::string& name, int handle, int64_t frame);
  // Carries out the operations requested before `frame`: `load` loads a scene at once (raising
  // on failure), `unload` unloads the scene of that handle if it is still there.
  void RunSceneOps(int64_t frame, const std::function<void(const std::string&, LoadSceneMode)>& load,
                   const std::function<void(int)>& unload);

  void ScheduleResume(std::coroutine_handle<> h, int64_t frame) { resumes_.push_back({frame, h, {}}); }
  void ScheduleCall(std::function<void()> fn, int64_t frame) { resumes_.push_back({frame, {}, std::move(fn)}); }
  // Resumes what waits for `frame` or earlier, and what those schedule for it in turn.
  void RunResumes(int64_t frame);

  void QueueDestroy(Object& o) { pendingDestroy_.emplace_back(&o); }
  // Destroys what was queued (`destroy` each), and what those destructions queue in turn.
  void RunDestroys(const std::function<void(Object&)>& destroy);

  // The engine shuts down: pending scene operations fail, every waiting task unwinds.
  void FailAndUnwind();

private:
  struct SceneOp {
    AsyncOperationPtr op;
    bool load;
    std::string name;
    LoadSceneMode mode;
    int unloadHandle;
    int64_t requestedFrame;
  };
  struct Resume {
    int64_t frame;
    std::coroutine_handle<> handle;
    std::function<void()> call;
  };
  std::vector<SceneOp> sceneOps_;
  std::vector<Resume> resumes_;
  std::vector<Ref<Object>> pendingDestroy_;
};

} // namespace eng
