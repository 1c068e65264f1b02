#pragma once
// Small value helpers: a float range for tuning values, float comparison, vector conversions,
// identifier lookups and the non-editable field marker.
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Time.hpp"

namespace Quorvel {

class RangeFloat {
public:
  RangeFloat() = default;
  RangeFloat(float min, float max) : Min(min), Max(max) {}
  float Min = 0;
  float Max = 0;
  // A fresh draw from the engine's random numbers, Min to Max inclusive.
  float RandomValue() const { return eng::Random::Range(Min, Max); }
};

class FloatExtension {
public:
  // Within the smallest positive float of each other: equality for all but subnormal values;
  // false when either is NaN.
  static bool Same(float f1, float f2) {
    constexpr float kEpsilon = __builtin_bit_cast(float, 0x00000001u); // 1.401298e-45
    return f1 - kEpsilon <= f2 && f2 <= f1 + kEpsilon;
  }
};

class Vector2Extension {
public:
  // Positive when v2 lies counterclockwise of v1.
  static float Cross(eng::Vector2 v1, eng::Vector2 v2) { return v1.x * v2.y - v1.y * v2.x; }
  // Halves round to the nearest even integer.
  static eng::Vector2Int ToVector2Int(eng::Vector2 v) { return {eng::RoundToInt(v.x), eng::RoundToInt(v.y)}; }
};

class Vector2IntExtension {
public:
  static eng::Vector2 ToVector2(eng::Vector2Int v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
};

class Vector3Extension {
public:
  static eng::Vector3 Multiple(eng::Vector3 v1, eng::Vector3 v2) { return {v1.x * v2.x, v1.y * v2.y, v1.z * v2.z}; }
};

class Vector2Util {
public:
  static eng::Vector2 half() { return {0.5f, 0.5f}; }
};

template <typename T>
class IHasID {
public:
  virtual ~IHasID() = default;
  virtual T ID() const = 0;
};

// A second element with the same identifier.
class DuplicateKeyError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

class HasIDExtension {
public:
  // Elements are pointers (or handles) to objects implementing IHasID<T>. Fails with
  // DuplicateKeyError when two share an identifier.
  template <typename T, typename H>
  static std::map<T, H> ToDictionary(const std::vector<H>& list) {
    std::map<T, H> dict;
    for (const H& h : list)
      if (!dict.emplace(h->ID(), h).second)
        throw DuplicateKeyError("An item with the same key has already been added.");
    return dict;
  }
  // Built on the first call, then the cached dictionary unchanged (clear the cache to rebuild).
  template <typename T, typename H>
  static std::map<T, H>& ToDictionary(const std::vector<H>& list, std::optional<std::map<T, H>>& dict) {
    if (!dict) dict = ToDictionary<T, H>(list);
    return *dict;
  }
  template <typename T, typename H>
  static std::vector<const IHasID<T>*>& ToIHasIDList(const std::vector<H>& list,
                                                     std::optional<std::vector<const IHasID<T>*>>& refList) {
    if (!refList) {
      refList.emplace();
      for (const H& h : list) refList->push_back(&*h);
    }
    return *refList;
  }
  template <typename T, typename H>
  static std::vector<T>& ToIDList(const std::vector<H>& list, std::optional<std::vector<T>>& refList) {
    if (!refList) {
      refList.emplace();
      for (const H& h : list) refList->push_back(h->ID());
    }
    return *refList;
  }
};

// Marks a registered field as not editable in the scene tools:
//   reg.Add<T>("T").Field("Seen", &T::Seen, NonEditableAttribute{});
struct NonEditableAttribute {
  constexpr operator eng::FieldFlags() const { return eng::FieldFlags::NonEditable; }
};

} // namespace Quorvel

namespace eng {
// {"Min": 1, "Max": 2} or [min, max].
template <>
struct FieldCodec<Quorvel::RangeFloat> {
  static void Read(const Json& j, Quorvel::RangeFloat& v, LoadContext& ctx) {
    if (j.isArray() && j.size() == 2) {
      v = {detail::ReadFloat(j[0], ctx), detail::ReadFloat(j[1], ctx)};
      return;
    }
    if (!j.isObject()) detail::FieldTypeError(ctx, "{\"Min\": ..., \"Max\": ...} or [min, max]", j);
    for (auto& [k, x] : j.items()) {
      if (k == "Min")
        v.Min = detail::ReadFloat(x, ctx);
      else if (k == "Max")
        v.Max = detail::ReadFloat(x, ctx);
      else
        throw DataError(ctx.where + ": unknown key '" + k + "'");
    }
  }
  static void Copy(const Quorvel::RangeFloat& s, Quorvel::RangeFloat& d, const CloneMap&) { d = s; }
};
} // namespace eng
