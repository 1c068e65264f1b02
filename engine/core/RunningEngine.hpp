#pragma once
// What code beside the frame loop asks of the running engine, without the engine class (so it
// need not include engine/core/Engine.hpp): whether one runs, how it was started, the project's
// settings, and a walk of its active components. Defined in Engine.cpp.
#include <functional>

namespace eng {

class Component;
struct EngineConfig;
struct ProjectSettings;

const EngineConfig* RunningEngineConfig();      // null when no engine runs
const ProjectSettings* RunningEngineSettings(); // null when no engine runs
// Every active component of the running engine, as Engine::ForEachActiveComponent walks them
// (return false to stop); nothing when no engine runs.
void VisitRunningEngineComponents(const std::function<bool(Component&)>& fn);
// Whether an engine runs and is not shutting down, so that a call scheduled on it will run.
bool RunningEngineTakesCalls();
// Engine::ScheduleCall on the running engine (raises InvalidOperationError when none runs).
void ScheduleOnRunningEngine(std::function<void()> fn, int frames = 0);
// Engine::AddStartupHook: run once per engine before its first scene loads.
void AddEngineStartupHook(std::function<void()> hook);

} // namespace eng
