#pragma once
// Draws the loaded scenes every frame (the frame loop's draw phase): for each camera by depth,
// the sky or its clear colour, the opaque mesh renderers, then transparent ones and the flat
// things facing the camera (sprites, particles), then the user-interface canvases over it all.
//
// With no GL device it draws nothing and costs nothing: the null path of headless runs and CI.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/render/GlRenderer.hpp"

namespace eng {

class Camera;
class Canvas;
class Light;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;

class SceneRenderer final : public EngineSystem {
public:
  static SceneRenderer& Get(); // made on first use in the running engine
  ~SceneRenderer() override;

  void Draw() override;
  void Shutdown() override;
  int Order() const override { return 100; }

  // Draws one frame into the screen now (Draw does this when a device exists).
  void DrawFrame();
  // What the last frame cost the GPU side: draw calls and triangles.
  const GlFrameStats& lastFrame() const { return last_; }
  // Drawn frames so far.
  int64_t framesDrawn() const { return frames_; }
  // Times its lists of what to draw were found again (after the tree changed).
  int64_t listRefreshes() const { return listRefreshes_; }

private:
  struct MeshEntry {
    Ref<Mesh> mesh;
    GlMeshBuffers buffers;
  };
  bool Ready();
  void DrawCamera(Camera& cam, bool first);
  void DrawSky(Camera& cam);
  void DrawMeshes(Camera& cam);
  void DrawBillboards(Camera& cam);
  void DrawCanvases();
  void DrawCanvas(Canvas& root);
  GlMeshBuffers* BuffersFor(Mesh& mesh);
  void CollectMeshes();
  void RefreshLists();

  // What it draws, in hierarchy order (as FindObjectsOfType gives them), found again only after
  // the engine's tree changed. Canvases are the user-interface system's own list.
  struct Lists {
    uint64_t treeVersion = 0;
    std::vector<Ref<Camera>> cameras;
    std::vector<Ref<Light>> lights;
    std::vector<Ref<MeshRenderer>> meshes;
    std::vector<Ref<SpriteRenderer>> sprites;
    std::vector<Ref<ParticleSystem>> particles;
  };
  Lists lists_;
  int64_t listRefreshes_ = 0;

  std::unique_ptr<GlRenderer> gl_;
  uint32_t generation_ = 0;
  std::unordered_map<uint64_t, MeshEntry> meshes_;
  GlFrameStats last_;
  int64_t frames_ = 0;
  std::vector<GlMeshVertex> scratchVerts_;
  std::vector<uint32_t> scratchIdx_;
  std::vector<GlQuadVertex> quadVerts_;
  std::vector<uint32_t> quadIdx_;
};

} // namespace eng
