/*
 * Turns image bytes from a file or a web request into a texture. Both routes create a 1 x 1
 * texture and let LoadImage fill it; they differ in failure: the file route throws when the file
 * cannot be opened, while the web route catches, logs and returns an empty reference.
 */
#include "services/Texture2DUtil.hpp"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Assets.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/WebRequest.hpp"

namespace Quorvel {

using eng::Ref;
using eng::Texture2D;

eng::Ref<Texture2D> Texture2DUtil::LoadFromPath(const std::string& path) {
  // The engine's textures have at least one pixel; LoadImage gives the image's own size.
  auto texture = eng::Assets::Create<Texture2D>(1, 1, eng::TextureFormat::RGBA32, true);
  // The texture exists already, so each throw below has to destroy it first.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    eng::Object::DestroyImmediate(texture);
    throw eng::IOError(path + ": the file cannot be opened");
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    eng::Object::DestroyImmediate(texture);
    throw eng::IOError(path + ": the file cannot be read");
  }
  texture->LoadImage(bytes);
  return texture;
}

eng::Task<Ref<Texture2D>> Texture2DUtilAsync::WebRequest(std::string path, bool nonReadable,
                                                         eng::CancellationToken cancellationToken) {
  Ref<Texture2D> result;
  try {
    std::shared_ptr<eng::WebRequest> request = eng::WebRequest::Get(path);
    co_await request->SendWebRequest();
    // Cancelling does not cut the download short; it is noticed here, before a texture exists that
    // would need destroying.
    cancellationToken.ThrowIfCancellationRequested();
    auto texture = eng::Assets::Create<Texture2D>(1, 1, eng::TextureFormat::RGBA32, false);
    if (!texture->LoadImage(request->data(), nonReadable)) {
      eng::Object::DestroyImmediate(texture);
      throw eng::DataError(path + ": the downloaded data is no PNG or JPEG image");
    }
    // Set only after decoding succeeded, so a caught error leaves `result` empty.
    result = texture;
  } catch (const eng::OperationCanceledError&) {
  } catch (const std::exception& e) {
    eng::Log::ErrorFormat("LoadTexture:{0}  is Error: {1}", path, std::string(e.what()));
  }
  co_return result;
}

} // namespace Quorvel
