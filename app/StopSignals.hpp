#pragma once
// SIGINT and SIGTERM end every run within a second and leave no scratch folder behind. The
// signals are taken by a thread of their own (blocked everywhere else, so SDL's handler never
// sees them): a headless run stops there and then, its scratch folders removed; the window run
// ends its loop and saves as on closing the window, or is stopped after a second.
#include <string>

namespace app {

// Once, before any other thread starts (threads made later inherit the blocked signals).
void InstallStopSignals(bool windowRun);
// The window run: whether a stop signal came (the loop ends at the next frame).
bool StopRequested();
// After a stop signal, once what must be kept is kept: removes the scratch folders, says which
// signal stopped the run and ends the process with 128 + its number.
[[noreturn]] void ExitForStopSignal();

// The scratch folders removed when a signal stops the run.
void AddScratchFolder(const std::string& path);
// mkdtemp(pattern) and the folder listed, at once; false (errno set) when it cannot be made.
bool MakeScratchFolder(std::string& pattern);
void RemoveScratchFolder(const std::string& path);

} // namespace app
