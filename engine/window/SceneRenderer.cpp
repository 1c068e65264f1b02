/*
 * Draws a frame from lists that the drawable components keep up to date through events. DrawFrame
 * makes sure a GlRenderer exists for the current device, brings the lists into order, picks the
 * light, draws each camera's view and then the canvases, and last frees the GPU copies of dead
 * meshes. Mesh buffers are cached by instance id and uploaded again when the mesh or the device
 * has changed. The scratch vertex and index vectors are shared by the sky, sprites, particles and
 * canvases, so their contents last only until the next draw.
 */
#include "engine/window/SceneRenderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/Transform.hpp"
#include "engine/input/Camera.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/window/Animation.hpp"

namespace eng {

SceneRenderer& SceneRenderer::Get() { return Engine::Get().System<SceneRenderer>(); }

SceneRenderer::SceneRenderer(Engine& engine) : engine_(engine), events_(engine_.services().Get<DrawableEvents>()) {
  events_.listener = this;
  // What is already there joins now, in hierarchy order: the one search of the tree.
  ++listRefreshes_;
  engine_.ForEachActiveComponent([&](Component& c) {
    lists_.Take(c);
    return true;
  });
  // The walk above filled the lists in hierarchy order; recording that spares the first read a
  // sort.
  lists_.Settled(SceneRoots());
}

// The slot is cleared only if it still points here, so a listener that has since taken over stays
// registered.
SceneRenderer::~SceneRenderer() {
  if (events_.listener == this) events_.listener = nullptr;
  Shutdown();
}

// Reports that arrive while the engine shuts down are dropped, so the lists are no longer kept in
// step from then on.
bool SceneRenderer::listening() const { return !engine_.shuttingDown(); }
void SceneRenderer::DrawableJoined(Component& c, DrawableKind kind) {
  if (listening()) lists_.Join(c, kind);
}
void SceneRenderer::DrawableLeft(Component& c, DrawableKind kind) {
  if (listening()) lists_.Leave(c, kind);
}
void SceneRenderer::DrawableMoved(Component& c, DrawableKind) {
  if (listening()) lists_.Moved(c);
}

// Holds pointers to the scenes' own root vectors, not copies, so the result is for immediate use.
// The persistent scene must come last: DrawLists watches the last entry's root count.
DrawLists::SceneRoots SceneRenderer::SceneRoots() const {
  DrawLists::SceneRoots roots;
  for (const auto& scene : EngineInternal::LoadedScenes(engine_)) roots.push_back(&scene->roots);
  roots.push_back(&EngineInternal::persistentScene(engine_)->roots);
  return roots;
}

const SceneRenderer::Lists& SceneRenderer::lists() { return lists_.Ordered(SceneRoots()); }

// GL buffers are freed only while their own device is current; otherwise just the bookkeeping is
// dropped. A second call finds gl_ empty and the map cleared, and changes nothing.
void SceneRenderer::Shutdown() {
  if (gl_ && GlDevice::Current() == &gl_->device())
    for (auto& [id, e] : meshes_) gl_->FreeMesh(e.buffers);
  meshes_.clear();
  gl_.reset();
}

// Returns true only with a renderer that matches the current device. If the device is gone or its
// generation has changed, the cached mesh entries are forgotten without FreeMesh, and BuffersFor
// uploads them again when they are next drawn.
bool SceneRenderer::Ready() {
  GlDevice* d = GlDevice::Current();
  if (!d) {
    if (gl_) {
      meshes_.clear();
      gl_.reset();
    }
    return false;
  }
  if (gl_ && generation_ == d->generation()) return true;
  meshes_.clear();
  gl_.reset();
  try {
    gl_ = std::make_unique<GlRenderer>(*d);
  } catch (const std::exception& e) {
    Log::Error(std::string("drawing is off: ") + e.what());
    return false;
  }
  generation_ = d->generation();
  return true;
}

void SceneRenderer::Draw() {
  if (!GlDevice::Current()) return; // the null path: nothing to draw into
  DrawFrame();
}

void SceneRenderer::DrawFrame() {
  if (!Ready()) return;
  GlDevice& d = gl_->device();
  RenderTexture::SetActive(Ref<RenderTexture>());
  gl_->BeginFrame();
  const int w = d.drawableWidth(), h = d.drawableHeight();
  gl_->SetTargetSize(w, h);

  // The sun: the first active directional light, else a default one from above and in front.
  GlLight light;
  light.ambient = RenderSettings::ambientLight();
  // Called for its side effect: it sorts if needed, and the current() reads further down rely on
  // that order.
  lists(); // in hierarchy order
  for (const Ref<Light>& l : lists_.current().lights) {
    if (!l->enabled() || l->type != LightType::Directional) continue;
    light.direction = l->transform().forward();
    light.color = l->color;
    light.intensity = l->intensity;
    break;
  }
  gl_->SetLight(light);

  // As Camera::allCameras gives them: active and enabled, by depth, ties in hierarchy order.
  std::vector<Camera*> cameras;
  for (const Ref<Camera>& c : lists_.current().cameras)
    if (c->isActiveAndEnabled()) cameras.push_back(c.Get());
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // With no camera nothing else would clear the screen, and the canvases would be drawn over the
  // previous contents.
  if (cameras.empty()) {
    glViewport(0, 0, w, h);
    RenderTarget::Clear(true, true, Color(0.05f, 0.05f, 0.08f, 1));
  }
  bool first = true;
  for (Camera* cam : cameras) {
    DrawCamera(*cam, first);
    first = false;
  }
  // Each camera leaves its own viewport behind; the canvases need the whole screen.
  glViewport(0, 0, w, h);
  DrawCanvases();
  // Must follow all drawing, since draw items hold pointers into the mesh cache.
  CollectMeshes();
  last_ = gl_->stats();
  ++frames_;
}

void SceneRenderer::DrawCamera(Camera& cam, bool first) {
  const Rect px = cam.pixelRect();
  glViewport(RoundToInt(px.x), RoundToInt(px.y), RoundToInt(px.width), RoundToInt(px.height));
  // glClear ignores the viewport but obeys the scissor box, so this keeps one camera's clear from
  // wiping another camera's part of the screen.
  glEnable(GL_SCISSOR_TEST);
  glScissor(RoundToInt(px.x), RoundToInt(px.y), RoundToInt(px.width), RoundToInt(px.height));
  GLbitfield bits = 0;
  switch (cam.clearFlags) {
  case CameraClearFlags::Skybox:
  case CameraClearFlags::SolidColor:
    glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
    bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    break;
  case CameraClearFlags::Depth:
    bits = GL_DEPTH_BUFFER_BIT;
    break;
  case CameraClearFlags::Nothing:
    // The first camera still clears depth, or last frame's values could hide its meshes. Later
    // cameras with this flag keep both colour and depth, and so draw on top of what is there.
    bits = first ? GL_DEPTH_BUFFER_BIT : 0;
    break;
  }
  // A depth clear does nothing while depth writes are off, and an earlier draw may have left them
  // off.
  glDepthMask(GL_TRUE);
  if (bits) glClear(bits);
  glDisable(GL_SCISSOR_TEST);
  if (cam.clearFlags == CameraClearFlags::Skybox) DrawSky(cam);
  gl_->SetViewProjection(cam.worldToCameraMatrix(), cam.projectionMatrix(), cam.transform().position());
  DrawMeshes(cam);
  DrawBillboards(cam);
}

void SceneRenderer::DrawSky(Camera& cam) {
  // A vertical gradient behind everything: horizon pale, zenith deeper.
  const Rect px = cam.pixelRect();
  const Color32 top = ToColor32(Color(0.36f, 0.58f, 0.90f)), bottom = ToColor32(Color(0.80f, 0.90f, 0.98f));
  quadVerts_ = {{{px.x, px.y, 0}, {0, 0}, bottom},
                {{px.x + px.width, px.y, 0}, {1, 0}, bottom},
                {{px.x + px.width, px.y + px.height, 0}, {1, 1}, top},
                {{px.x, px.y + px.height, 0}, {0, 1}, top}};
  quadIdx_ = {0, 1, 2, 0, 2, 3};
  // The corners are in pixels of the whole screen, so the viewport is widened for this draw and
  // then put back. For a camera on the right half of an 800 pixel screen the quad runs from 400 to
  // 800; inside the camera's own viewport it would be scaled and shifted a second time.
  glViewport(0, 0, gl_->device().drawableWidth(), gl_->device().drawableHeight());
  gl_->DrawTriangles(quadVerts_, quadIdx_, 0, true);
  glViewport(RoundToInt(px.x), RoundToInt(px.y), RoundToInt(px.width), RoundToInt(px.height));
}

// Returns the mesh's GPU buffers, uploading them if there are none yet, if the mesh's version has
// moved on, or if they belong to another device generation. The pointer stays valid while other
// meshes are added, because unordered_map does not move its elements; it ends when CollectMeshes
// or a reset erases the entry.
GlMeshBuffers* SceneRenderer::BuffersFor(Mesh& mesh) {
  MeshEntry& e = meshes_[mesh.instanceId()];
  if (e.mesh.isNull()) e.mesh = Ref<Mesh>(&mesh);
  if (e.buffers.vao && e.buffers.version == mesh.version() && e.buffers.generation == gl_->device().generation())
    return &e.buffers;
  const auto& v = mesh.vertices();
  const auto& n = mesh.normals();
  const auto& uv = mesh.UV(0);
  scratchVerts_.resize(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    scratchVerts_[i].position = v[i];
    // Normals and texture coordinates may be fewer than the vertices: the rest get an upward
    // normal and (0, 0).
    scratchVerts_[i].normal = i < n.size() ? n[i] : Vector3(0, 1, 0);
    scratchVerts_[i].uv = i < uv.size() ? uv[i] : Vector2(0, 0);
  }
  const auto& tris = mesh.triangles();
  scratchIdx_.resize(tris.size());
  for (size_t i = 0; i < tris.size(); ++i) scratchIdx_[i] = static_cast<uint32_t>(tris[i]);
  gl_->UploadMesh(e.buffers, mesh.version(), scratchVerts_, scratchIdx_);
  return &e.buffers;
}

void SceneRenderer::CollectMeshes() {
  // GPU copies of meshes that are gone: freed once per frame, after drawing.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // erase returns the next entry, so the iterator advances by hand only when nothing was
    // removed.
    if (!it->second.mesh.isAlive()) {
      gl_->FreeMesh(it->second.buffers);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void SceneRenderer::DrawMeshes(Camera& cam) {
  struct Item {
    Matrix4x4 model;
    GlMeshBuffers* buffers;
    GlMaterialParams material;
    float distance;
  };
  std::vector<Item> opaque, transparent;
  const Vector3 camPos = cam.transform().position();
  for (const Ref<MeshRenderer>& r : lists_.current().meshes) {
    if (!r->enabled()) continue;
    GameObject& go = r->gameObject();
    // The mask has one bit per layer: layer 3 is tested with 1 << 3, which is 8.
    if (!(cam.cullingMask & (1 << go.layer()))) continue;
    Ref<MeshFilter> filter = go.GetComponent<MeshFilter>();
    if (!filter.isAlive()) continue;
    Mesh* mesh = filter->sharedMesh().TryGet();
    if (!mesh || mesh->triangles().empty()) continue;
    Item item;
    item.model = r->transform().localToWorldMatrix() * WalkPose(go);
    item.buffers = BuffersFor(*mesh);
    if (Material* m = r->drawMaterial().TryGet()) {
      item.material.color = m->color();
      item.material.texture = m->mainTexture().TryGet();
      item.material.tiling = m->mainTextureScale();
      item.material.offset = m->mainTextureOffset();
      item.material.unlit = m->shader() == "Unlit";
      // Either an alpha below 1 or the shader name is enough, so an "Unlit" material with alpha
      // 0.5 is both unlit and sorted with the transparent ones.
      item.material.transparent = m->color().a < 1.0f || m->shader() == "Transparent";
    } else {
      item.material.color = Color(1, 0, 1, 1); // no material: loud magenta, as a fault should be
    }
    // Column 3 of the matrix is the translation, so the distance is to the object's origin, not to
    // its nearest surface.
    item.distance = glm::length(Vector3(item.model[3]) - camPos);
    (item.material.transparent ? transparent : opaque).push_back(item);
  }
  for (Item& i : opaque) gl_->DrawMesh(*i.buffers, i.model, i.material);
  // Blending mixes with what is already on screen, so the farthest go first, and all of them after
  // the opaque meshes.
  std::sort(transparent.begin(), transparent.end(),
            [](const Item& a, const Item& b) { return a.distance > b.distance; });
  for (Item& i : transparent) gl_->DrawMesh(*i.buffers, i.model, i.material);
}

void SceneRenderer::DrawBillboards(Camera& cam) {
  // Sprites lie in their transform's plane; sorted by order, then far to near.
  std::vector<SpriteRenderer*> sprites;
  for (const Ref<SpriteRenderer>& s : lists_.current().sprites)
    if (s->enabled() && s->sprite.isAlive() && (cam.cullingMask & (1 << s->gameObject().layer())))
      sprites.push_back(s.Get());
  const Vector3 camPos = cam.transform().position();
  // Sorting order wins over distance: order 0 at 5 units, order 0 at 9 and order 1 at 20 are drawn
  // as 9, 5, 20. Full ties keep hierarchy order.
  std::stable_sort(sprites.begin(), sprites.end(), [&](SpriteRenderer* a, SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return glm::length(a->transform().position() - camPos) > glm::length(b->transform().position() - camPos);
  });
  for (SpriteRenderer* s : sprites) {
    Sprite& sp = *s->sprite;
    Texture2D& tex = *sp.texture();
    const Bounds b = sp.bounds();
    const Rect r = sp.textureRect();
    // Turns the sprite's pixel rectangle into texture fractions: x 32 and width 16 in a texture
    // 128 wide give 0.25 and 0.375.
    float u0 = r.x / static_cast<float>(tex.width()), u1 = (r.x + r.width) / static_cast<float>(tex.width());
    float v0 = r.y / static_cast<float>(tex.height()), v1 = (r.y + r.height) / static_cast<float>(tex.height());
    // Flipping swaps texture coordinates and leaves the corners alone, so the quad keeps its place
    // and winding.
    if (s->flipX) std::swap(u0, u1);
    if (s->flipY) std::swap(v0, v1);
    const Vector3 mn = b.min(), mx = b.max();
    const Transform& t = s->transform();
    const Color32 c = ToColor32(s->color);
    quadVerts_ = {{t.TransformPoint({mn.x, mn.y, 0}), {u0, v0}, c},
                  {t.TransformPoint({mx.x, mn.y, 0}), {u1, v0}, c},
                  {t.TransformPoint({mx.x, mx.y, 0}), {u1, v1}, c},
                  {t.TransformPoint({mn.x, mx.y, 0}), {u0, v1}, c}};
    quadIdx_ = {0, 1, 2, 0, 2, 3};
    gl_->DrawTriangles(quadVerts_, quadIdx_, gl_->TextureId(&tex), false);
  }
  // Particles come after all sprites, whatever their distance, and reuse the same scratch vectors.
  DrawParticles(*gl_, cam, lists_.current().particles, quadVerts_, quadIdx_);
}

void SceneRenderer::DrawCanvases() {
  UiSystem* ui = UiSystem::Find();
  if (!ui) return;
  for (Canvas* c : ui->RootCanvasesInDrawOrder()) DrawCanvas(*c);
}

void SceneRenderer::DrawCanvas(Canvas& root) {
  UiSystem* ui = UiSystem::Find();
  std::vector<Graphic*> graphics;
  ui->CollectGraphics(root, graphics);
  // A null camera means the canvas is drawn directly in pixels. That covers overlay canvases and
  // also other modes when eventCamera gives none.
  Camera* cam = root.renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : root.eventCamera();
  const bool screenSpace = cam == nullptr;
  if (cam) gl_->SetViewProjection(cam->worldToCameraMatrix(), cam->projectionMatrix(), cam->transform().position());
  const Matrix4x4 rootToWorld = root.transform().localToWorldMatrix();
  // Without a camera, world units already are pixels; otherwise the point is projected through the
  // camera.
  auto toPixels = [&](Vector3 world) -> Vector2 {
    if (screenSpace) return {world.x, world.y};
    Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  };
  for (Graphic* g : graphics) {
    if (g->culled()) continue;
    const UIMesh& mesh = g->mesh();
    if (mesh.vertices.empty() || mesh.indices.empty()) continue;
    const Matrix4x4 m = g->transform().localToWorldMatrix();
    const Color tint = g->tint();
    quadVerts_.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      const UIVertex& v = mesh.vertices[i];
      GlQuadVertex& q = quadVerts_[i];
      // Vertices are moved to world space here on the CPU, so the draw call needs no matrix per
      // graphic.
      q.position = Vector3(m * Vector4(v.position, 1));
      q.uv = {v.uv0.x, v.uv0.y};
      // The tint scales each channel: 200 with a tint of 0.5 becomes 100.
      q.color = Color32{
          static_cast<uint8_t>(RoundToInt(v.color.r * tint.r)), static_cast<uint8_t>(RoundToInt(v.color.g * tint.g)),
          static_cast<uint8_t>(RoundToInt(v.color.b * tint.b)), static_cast<uint8_t>(RoundToInt(v.color.a * tint.a))};
    }
    quadIdx_.resize(mesh.indices.size());
    for (size_t i = 0; i < mesh.indices.size(); ++i) quadIdx_[i] = static_cast<uint32_t>(mesh.indices[i]);
    Rect clip{};
    Rect local;
    if (g->GetClipRect(local)) {
      // The clip rectangle is in the root canvas's space. Two opposite corners are converted, and
      // min and fabs put them in order if the canvas is mirrored: (300, 50) and (100, 200) give x
      // 100, y 50, width 200, height 150.
      const Vector2 a = toPixels(Vector3(rootToWorld * Vector4(local.x, local.y, 0, 1)));
      const Vector2 b = toPixels(Vector3(rootToWorld * Vector4(local.x + local.width, local.y + local.height, 0, 1)));
      clip = Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
      // An empty clip hides the graphic entirely. It is skipped here because a zero rectangle is
      // also what unclipped graphics pass on.
      if (clip.width <= 0 || clip.height <= 0) continue;
    }
    Texture2D* tex = g->mainTexture().TryGet();
    gl_->DrawTriangles(quadVerts_, quadIdx_, gl_->TextureId(tex), screenSpace, clip, false,
                       root.renderMode == RenderMode::WorldSpace);
    // Reached only by graphics that were drawn; those skipped above keep their dirty mark.
    g->ClearMaterialDirty();
  }
}

} // namespace eng
