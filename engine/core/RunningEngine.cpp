/*
 * Forwards each request to the current engine, looked up afresh on every call, so no pointer is
 * kept past an engine's end. The queries treat a missing engine as an ordinary answer, whereas
 * scheduling goes through Engine::Get() and needs one running.
 */
#include "engine/core/RunningEngine.hpp"

#include "engine/core/Engine.hpp"

namespace eng {

const EngineConfig* RunningEngineConfig() {
  Engine* e = Engine::Current();
  return e ? &e->config() : nullptr;
}
const ProjectSettings* RunningEngineSettings() {
  Engine* e = Engine::Current();
  return e ? &e->settings() : nullptr;
}
void VisitRunningEngineComponents(const std::function<bool(Component&)>& fn) {
  if (Engine* e = Engine::Current()) e->ForEachActiveComponent(fn);
}
bool RunningEngineTakesCalls() {
  Engine* e = Engine::Current();
  return e && !e->shuttingDown();
}
void ScheduleOnRunningEngine(std::function<void()> fn, int frames) {
  Engine::Get().ScheduleCall(std::move(fn), frames);
}
void AddEngineStartupHook(std::function<void()> hook) { Engine::AddStartupHook(std::move(hook)); }

} // namespace eng
