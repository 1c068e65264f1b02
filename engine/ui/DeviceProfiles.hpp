#pragma once
// Screens of real devices for headless runs, tests and the window: size plus safe area, so the
// safe-area code sees what it sees on a phone.
//
//   "phone-portrait"   1080 x 2340, notch 90 px at the top, gesture bar 63 px at the bottom
//   "phone-landscape"  the same phone turned: 2340 x 1080, notch on the left, the insets mirrored
//                      on the right for symmetric content, gesture bar at the bottom
//   "plain"            1080 x 1920 with the whole screen safe
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace eng {

struct DeviceProfile {
  std::string name;
  int width = 0, height = 0;
  Rect safeArea; // pixels, origin bottom-left
  float dpi = 420;
};

class DeviceProfiles {
public:
  static const std::vector<DeviceProfile>& All();
  static std::optional<DeviceProfile> Find(std::string_view name);
  // Sets the screen to the profile.
  static void Apply(const DeviceProfile& profile);
  // By name; false (and nothing changed) when there is no such profile.
  static bool Apply(std::string_view name);
  // "phone-portrait, phone-landscape, plain", for usage texts and errors.
  static std::string Names();
};

} // namespace eng
