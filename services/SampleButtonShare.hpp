#pragma once
// A sample share button: shares a screenshot (written to "test.png" in the temporary cache
// directory) with a fixed text and link.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Quorvel {

class SampleButtonShare : public eng::Component {
public:
  static constexpr const char* kLink = "https://www.example.com/wallbreak";

  // For a button's click. File errors raise IOError naming the path; bridge errors pass on.
  void Share();
  // The share's picture: the screen as drawn so far written to "test.png" in the temporary cache
  // directory; returns its path. Raises IOError naming the path when it cannot be written.
  static std::string SaveScreenPicture();
  // The share rectangle of the element `rt` under `canvas`, in viewport units.
  static eng::Rect ShareRect(eng::RectTransform& rt, const eng::Canvas& canvas);

private:
  eng::Ref<eng::RectTransform> RectTransform();
  eng::Ref<eng::Canvas> Canvas();

  eng::Ref<eng::RectTransform> _RectTransform;
  eng::Ref<eng::Canvas> _Canvas;
};

} // namespace Quorvel
