// Mesh and material files from arbitrary bytes: the OBJ and material loaders must load or fail
// with a DataError, never crash, hang or leak. The first byte picks the loader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Engine.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/mesh/MeshLoaders.hpp"
#include "engine/render/DrawTypes.hpp"
#include "engine/render/RenderTypes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static eng::Engine* engine = [] {
    eng::Log::SetConsole(false);
    eng::RegisterRenderTypes(); // textures a material names: files and generated ones
    eng::RegisterDrawTypes();
    eng::EngineConfig c;
    c.consoleLog = false;
    return new eng::Engine(c);
  }();
  (void)engine;
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] & 1) {
      auto m = eng::ParseMaterialJson(text, "materials/fuzz.mat.json");
      (void)m;
    } else {
      auto m = eng::ParseObjMesh(text, "meshes/fuzz.obj");
      // A loaded mesh holds whole triangles of vertices it has.
      if (m->triangles().size() % 3 != 0) __builtin_trap();
      for (int i : m->triangles())
        if (i < 0 || static_cast<size_t>(i) >= m->vertices().size()) __builtin_trap();
    }
  } catch (const eng::DataError&) {
  }
  return 0;
}
