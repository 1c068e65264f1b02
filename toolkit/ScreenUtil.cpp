/*
 * Serves screen measurements from two sources. AspectRatio and Center go through Size and so keep
 * to the size first read, while the safe-area margins query the engine on each call.
 */
#include "toolkit/ScreenUtil.hpp"

#include "engine/core/Screen.hpp"

namespace Quorvel {

eng::Vector2Int ScreenUtil::Size() {
  if (!InitSize) {
    InitSize = true;
    _Size = eng::Vector2Int{eng::Screen::width(), eng::Screen::height()};
  }
  return _Size;
}

float ScreenUtil::AspectRatio() {
  eng::Vector2Int s = Size();
  return static_cast<float>(s.x) / static_cast<float>(s.y);
}

eng::Vector2 ScreenUtil::Center() {
  eng::Vector2Int s = Size();
  return {static_cast<float>(s.x) * 0.5f, static_cast<float>(s.y) * 0.5f};
}

float ScreenUtil::SafeAreaLeft() { return eng::Screen::safeArea().xMin(); }
// Measured from the far edge: a width of 2000 with the area ending at 1950 gives 50.
float ScreenUtil::SafeAreaRight() { return static_cast<float>(eng::Screen::width()) - eng::Screen::safeArea().xMax(); }
float ScreenUtil::SafeAreaBottom() { return eng::Screen::safeArea().yMin(); }
float ScreenUtil::SafeAreaTop() { return static_cast<float>(eng::Screen::height()) - eng::Screen::safeArea().yMax(); }

} // namespace Quorvel
