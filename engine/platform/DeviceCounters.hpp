#pragma once
// The engine's device counters (what tests read back), shared by the desktop and web device
// backends: each vibration asked for and the last text given to the clipboard.
#include <string>

namespace eng {

struct DeviceCounters {
  int vibrations = 0;
  std::string lastClipboard;
};
// The current engine's counters.
DeviceCounters& DeviceCountsOfEngine();

} // namespace eng
