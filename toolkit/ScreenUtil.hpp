#pragma once
// Screen metrics: a screen size read once and cached, and the safe-area insets, which follow
// the current screen.
#include "engine/core/Math.hpp"

namespace Quorvel {

class ScreenUtil {
public:
  ScreenUtil() = default;

  // Width and height in pixels as first read; never refreshed (a rotation does not change it).
  static eng::Vector2Int Size();
  static float AspectRatio();   // Size width / height
  static eng::Vector2 Center(); // half of Size
  // Margins outside the safe area, pixels, of the current screen.
  static float SafeAreaLeft();
  static float SafeAreaRight();
  static float SafeAreaBottom();
  static float SafeAreaTop();
  static float ScaleFactor() { return 1; }

  static inline bool InitSize = false;
  static inline eng::Vector2Int _Size{0, 0};
};

} // namespace Quorvel
