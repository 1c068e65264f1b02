#pragma once
// Counts of the GL objects alive in the current context, whoever made them: for soaks that must
// end with as many as they started with.
#include <string>

namespace eng {

struct GlObjectCounts {
  int textures = 0, buffers = 0, vertexArrays = 0, programs = 0, framebuffers = 0;
  bool operator==(const GlObjectCounts&) const = default;
  std::string ToString() const; // "textures 3, buffers 10, vertex arrays 5, programs 2, framebuffers 0"
};

// Asks the context about every name from 1 to beyond the next name it would give out (plus
// `margin`, for drivers that hand out freed names again). All zero without a current context.
GlObjectCounts CountGlObjects(unsigned margin = 65536);

} // namespace eng
