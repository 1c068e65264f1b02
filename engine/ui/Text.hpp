#pragma once
// A text label: the string rendered in a Debian font into a texture (FreeType through SDL2_ttf;
// stb_truetype in the browser),
// drawn as one quad placed in the rectangle by the alignment. Lines wrap at the rectangle's
// width; "\n" breaks a line.
#include <string>

#include "engine/ui/Graphic.hpp"
#include "engine/ui/Layout.hpp"

namespace eng {

class Text : public MaskableGraphic {
public:
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  const std::string& text() const { return text_; }
  void SetText(std::string t);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int px); // canvas units; clamped to 1..512
  TextAnchor alignment = TextAnchor::UpperLeft;

  Ref<Texture2D> mainTexture() const override;
  // Size of the rendered text in canvas units ((0, 0) for an empty string or a missing font).
  Vector2 preferredSize();

protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  void OnRectDimensionsChanged() override;
  void OnDestroyed() override;

private:
  friend void RegisterUiTypes();
  void EnsureTexture();
  std::string text_;
  int fontSize_ = 32;
  Ref<Texture2D> texture_;
  Vector2 textSize_{0, 0};
  bool textDirty_ = true;
  float wrapWidth_ = -1;
};

} // namespace eng
