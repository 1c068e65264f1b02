#pragma once
// Screen metrics: a screen size read once and cached, and the safe-area insets, which follow
// the current screen.
#include "engine/core/Math.hpp"
#include "engine/core/Services.hpp"

namespace Quorvel {

namespace detail {
// The cached size, owned by the running engine: each engine reads its screen anew.
struct ScreenUtilState {
  bool initSize = false;
  eng::Vector2Int size{0, 0};
};
} // namespace detail

class ScreenUtil {
public:
  ScreenUtil() = default;

  // Width and height in pixels as first read by the running engine; never refreshed (a rotation
  // does not change it).
  static eng::Vector2Int Size();
  static float AspectRatio();   // Size width / height
  static eng::Vector2 Center(); // half of Size
  // Margins outside the safe area, pixels, of the current screen.
  static float SafeAreaLeft();
  static float SafeAreaRight();
  static float SafeAreaBottom();
  static float SafeAreaTop();
  static float ScaleFactor() { return 1; }

  // Set once the size has been read, and the size as read (per engine).
  static constexpr eng::EngineField<&detail::ScreenUtilState::initSize> InitSize{};
  static constexpr eng::EngineField<&detail::ScreenUtilState::size> _Size{};
};

} // namespace Quorvel
