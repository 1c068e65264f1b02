#pragma once
// Animation state that other parts read: parameters by hashed name. Drawing gives the
// parameters their visible effect.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"

namespace eng {

class Animator : public Component {
public:
  // The engine's name hash (CRC-32 of the UTF-8 bytes, as a signed 32-bit value); stable across
  // runs and builds.
  static int StringToHash(std::string_view name);

  // Parameters the controller declares (names). Empty: any parameter is accepted.
  std::vector<std::string> BoolParameters;
  float speed = 1.0f;

  void SetBool(int id, bool value);
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  bool GetBool(int id) const;
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  void SetFloat(int id, float value);
  float GetFloat(int id) const;
  // Grows on every parameter change (for drawing).
  uint32_t version() const { return version_; }
  // Seconds the current bool state has held (drawing uses it for walk cycles).
  float stateTime() const { return stateTime_; }

protected:
  void OnFrame() override;

private:
  bool Declared(int id) const;
  std::map<int, bool> bools_;
  std::map<int, float> floats_;
  uint32_t version_ = 0;
  float stateTime_ = 0;
  mutable std::vector<int> unknownLogged_;
};

void RegisterAnimTypes();

} // namespace eng
