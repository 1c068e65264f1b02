#pragma once
// A rectangle with rounded corners: five quads in a cross and four quarter-circle fans, one
// texture stretched over the whole rectangle, tinted with the graphic's colour.
#include <vector>

#include "engine/ui/Graphic.hpp"

namespace Quorvel {

class RoundRect : public eng::MaskableGraphic {
public:
  float Round = 0;     // corner radius, local units; clamped to half the shorter side
  int SplitCount = 10; // triangles per corner fan; values below 1 draw as 1

  eng::Ref<eng::Texture2D> mainTexture() const override;
  void SetMainTexture(const eng::Ref<eng::Texture2D>& texture);

protected:
  void OnPopulateMesh(eng::VertexHelper& vh) override;

private:
  friend void RegisterRoundRectTypes();
  eng::UIVertex DefaultVertex() const;
  void CreateRect(std::vector<eng::UIVertex>& vertexes, std::vector<int>& indexes, eng::Color color,
                  eng::Vector2 leftBottom, eng::Vector2 rightTop, eng::Vector2 leftBottomUV,
                  eng::Vector2 rightTopUV) const;
  void CreateArc(std::vector<eng::UIVertex>& vertexes, std::vector<int>& indexes, eng::Color color, eng::Vector2 center,
                 float radius, float startDegree, float endDegree, int countSplit, eng::Vector2 centerUV,
                 eng::Vector2 radiusUV) const;

  eng::Ref<eng::Texture2D> _mainTexture;
};

// A graphic that draws nothing: a pointer target without pixels.
class NoDrawCanvasRenderer : public eng::Graphic {
protected:
  void OnPopulateMesh(eng::VertexHelper& vh) override { vh.Clear(); }
};

void RegisterRoundRectTypes();

} // namespace Quorvel
