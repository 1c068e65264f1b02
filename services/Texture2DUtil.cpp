#include "services/Texture2DUtil.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Assets.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/WebRequest.hpp"

namespace Quorvel {

using eng::Ref;
using eng::Texture2D;

namespace {
// The whole file. A directory or a read that fails raises IOError naming the path; the stream
// itself reports a failed read by throwing its own error, which is turned into ours.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw eng::IOError(path + ": is a directory, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw eng::IOError(path + ": the file cannot be opened");
  std::vector<uint8_t> bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    throw eng::IOError(path + ": the file cannot be read");
  }
  if (in.bad()) throw eng::IOError(path + ": the file cannot be read");
  return bytes;
}
} // namespace

eng::Ref<Texture2D> Texture2DUtil::LoadFromPath(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path); // before any texture exists
  // The engine's textures have at least one pixel; LoadImage gives the image's own size.
  auto texture = eng::Assets::Create<Texture2D>(1, 1, eng::TextureFormat::RGBA32, true);
  try {
    texture->LoadImage(bytes);
  } catch (...) {
    eng::Object::DestroyImmediate(texture);
    throw;
  }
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
