/*
 * Keeps a fixed table of screen presets and copies a chosen one into the global Screen state;
 * lookup by name and the list of names both read that same table.
 */
#include "engine/ui/DeviceProfiles.hpp"

#include "engine/core/Screen.hpp"

namespace eng {

const std::vector<DeviceProfile>& DeviceProfiles::All() {
  // Safe areas start at the bottom-left: portrait begins at y 63 and is 2340 - 63 - 90 = 2187
  // high.
  static const std::vector<DeviceProfile> profiles = {
      {"phone-portrait", 1080, 2340, Rect(0, 63, 1080, 2340 - 63 - 90), 420},
      {"phone-landscape", 2340, 1080, Rect(90, 63, 2340 - 90 - 90, 1080 - 63), 420},
      {"plain", 1080, 1920, Rect(0, 0, 1080, 1920), 420},
  };
  return profiles;
}

std::optional<DeviceProfile> DeviceProfiles::Find(std::string_view name) {
  for (auto& p : All())
    if (p.name == name) return p;
  return std::nullopt;
}

void DeviceProfiles::Apply(const DeviceProfile& p) {
  Screen::SetSize(p.width, p.height);
  Screen::SetSafeArea(p.safeArea);
  Screen::SetDpi(p.dpi);
}

bool DeviceProfiles::Apply(std::string_view name) {
  auto p = Find(name);
  if (!p) return false;
  Apply(*p);
  return true;
}

std::string DeviceProfiles::Names() {
  std::string s;
  for (auto& p : All()) s += (s.empty() ? "" : ", ") + p.name;
  return s;
}

} // namespace eng
