#pragma once
// Mesh and material assets from files and the built-in shapes.
#include <memory>
#include <string>
#include <string_view>

#include "engine/mesh/Material.hpp"
#include "engine/mesh/Mesh.hpp"

namespace eng {

// Wavefront OBJ text: v, vt, vn and f (polygons are fanned into triangles; negative indices count
// from the end). OBJ is right-handed: x is mirrored and the winding reversed on the way in.
// Raises DataError naming `where` and the line.
std::unique_ptr<Mesh> ParseObjMesh(std::string_view text, const std::string& where);

// "cube" (1 unit), "quad" (1 x 1 in the xy plane, facing -z), "plane" (10 x 10 in the xz
// plane, facing +y, 10 x 10 cells), "sphere" (radius 0.5), "capsule" (height 2, radius 0.5,
// along y), "cylinder" (height 2, radius 0.5, along y). All centred on the origin, with normals,
// texture coordinates and tangents. Raises DataError for other names.
std::unique_ptr<Mesh> MakeBuiltinMesh(std::string_view kind);

// {"name": "Wall", "shader": "Standard", "color": [r, g, b, a], "mainTexture": "textures/wall.png",
//  "mainTextureScale": [1, 1], "mainTextureOffset": [0, 0]}; every key optional, unknown keys fail.
// The texture is loaded through Assets. Raises DataError naming `where` and the key.
std::unique_ptr<Material> ParseMaterialJson(std::string_view text, const std::string& where);

} // namespace eng
