#include "toolkit/RenderTextureExtension.hpp"

#include "engine/core/Assets.hpp"

namespace Quorvel {
namespace {
// Makes `target` active for its lifetime, then puts the previous target back, also when the
// work in between throws.
class ActiveTargetScope {
public:
  explicit ActiveTargetScope(const eng::Ref<eng::RenderTexture>& target) : previous_(eng::RenderTexture::active()) {
    eng::RenderTexture::SetActive(target);
  }
  ~ActiveTargetScope() { eng::RenderTexture::SetActive(previous_); }
  ActiveTargetScope(const ActiveTargetScope&) = delete;
  ActiveTargetScope& operator=(const ActiveTargetScope&) = delete;

private:
  eng::Ref<eng::RenderTexture> previous_;
};
} // namespace

void RenderTextureExtension::Clear(const eng::Ref<eng::RenderTexture>& texture) {
  Clear(texture, eng::Color(0, 0, 0, 0));
}

void RenderTextureExtension::Clear(const eng::Ref<eng::RenderTexture>& texture, eng::Color clearColor) {
  texture.Get(); // an empty or dead handle raises here, before the target changes
  ActiveTargetScope scope(texture);
  eng::RenderTarget::Clear(true, true, clearColor, 1.0f);
}

eng::Ref<eng::Texture2D> RenderTextureExtension::CreateTexture2D(const eng::Ref<eng::RenderTexture>& RenderTexture) {
  eng::RenderTexture* rt = RenderTexture.Get();
  ActiveTargetScope scope(RenderTexture);
  auto texture = eng::Assets::Create<eng::Texture2D>(rt->width(), rt->height(), eng::TextureFormat::RGBA32, false);
  eng::RenderTarget::ReadPixels(
      *texture, eng::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())), 0, 0);
  texture->Apply();
  return texture;
}

void RenderTextureExtension::CopyToTexture(const eng::Ref<eng::RenderTexture>& RenderTexture,
                                           const eng::Ref<eng::Texture2D>& texture) {
  RenderTexture.Get(); // as above: raise before the target changes
  eng::Texture2D* tex = texture.Get();
  ActiveTargetScope scope(RenderTexture);
  eng::RenderTarget::ReadPixels(
      *tex, eng::Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())), 0, 0);
  tex->Apply();
}

} // namespace Quorvel
