/*
 * Finds the box around a mesh's vertices in a single pass.
 */
#include "toolkit/MeshExtension.hpp"

namespace Quorvel {

eng::Bounds MeshExtension::GetBounds(const eng::Mesh& mesh) {
  const auto& vertices = mesh.vertices();
  if (vertices.empty()) return eng::Bounds{};
  // Starting inside out lets the first vertex set both corners.
  eng::Vector3 mn(eng::kMaxFloat), mx(-eng::kMaxFloat);
  for (const eng::Vector3& v : vertices) {
    mn = glm::min(mn, v);
    mx = glm::max(mx, v);
  }
  return eng::Bounds::FromMinMax(mn, mx);
}

} // namespace Quorvel
