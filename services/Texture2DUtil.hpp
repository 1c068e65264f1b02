#pragma once
// Textures from files and from web addresses. The returned textures belong to the caller
// (destroy them with eng::Object::Destroy).
#include <string>

#include "engine/core/Object.hpp"
#include "engine/core/Task.hpp"
#include "engine/render/Texture2D.hpp"

namespace Quorvel {

class Texture2DUtil {
public:
  // Reads the whole file and decodes it. A missing or unreadable file raises IOError naming the
  // path; bytes that do not decode still give a texture (1 x 1, transparent black).
  static eng::Ref<eng::Texture2D> LoadFromPath(const std::string& path);
};

class Texture2DUtilAsync {
public:
  // Downloads the image at `path` (file://, http://, https://) and decodes it; `nonReadable`
  // keeps no CPU copy of the pixels. Never fails: cancellation (tested once, after the download
  // has finished) gives an empty result quietly; any other failure gives an empty result and
  // one error line "LoadTexture:<path>  is Error: <what>".
  static eng::Task<eng::Ref<eng::Texture2D>> WebRequest(std::string path, bool nonReadable,
                                                        eng::CancellationToken cancellationToken);
};

} // namespace Quorvel
