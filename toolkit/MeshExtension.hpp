#pragma once
// Mesh helpers.
#include "engine/core/Math.hpp"
#include "engine/mesh/Mesh.hpp"

namespace Quorvel {

class MeshExtension {
public:
  // The axis-aligned box of the mesh's vertices. A mesh without vertices gives an empty box at
  // the origin (rather than a box from +max to -max float).
  static eng::Bounds GetBounds(const eng::Mesh& mesh);
  static eng::Bounds GetBounds(const eng::Ref<eng::Mesh>& mesh) { return GetBounds(*mesh); }
};

} // namespace Quorvel
