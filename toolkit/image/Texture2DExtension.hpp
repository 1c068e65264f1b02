#pragma once
// Mask and outline operations on a texture's pixels (rows bottom-up, as ColorUtil expects).
//
// Texture2DExtension is a namespace rather than a class so that the sprite and size helpers of
// the drawing side can add to it from their own header.
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/render/Texture2D.hpp"
#include "toolkit/image/PlainArray.hpp"

namespace Quorvel::Texture2DExtension {

// ColorUtil::GetAlphaBinary of the texture's pixels. The texture must be readable: an unreadable
// one raises InvalidOperationError naming it.
BoolArray GetAlphaBinary(const eng::Texture2D& texture);
// ColorUtil::GetInverseAlphasBinary of the texture's pixels (readable textures only).
BoolArray GetInverseAlphasBinary(const eng::Texture2D& texture);
// ColorUtil::GetOutLine of GetAlphaBinary(texture) over the texture's width and height.
std::vector<eng::Vector2Int> GetOutLine(const eng::Texture2D& texture);

} // namespace Quorvel::Texture2DExtension
