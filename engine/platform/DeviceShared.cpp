// What the desktop and web device backends share: the counters and what is read from them.
#include "engine/core/Services.hpp"
#include "engine/platform/Device.hpp"
#include "engine/platform/DeviceCounters.hpp"

namespace eng {

DeviceCounters& DeviceCountsOfEngine() { return CurrentService<DeviceCounters>(); }

void Handheld::Vibrate() { Rumble(1.0f, 400); }

int Handheld::vibrateCount() { return DeviceCountsOfEngine().vibrations; }

const std::string& Clipboard::lastText() { return DeviceCountsOfEngine().lastClipboard; }

} // namespace eng
