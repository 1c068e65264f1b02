#pragma once
// Draws the loaded scenes every frame (the frame loop's draw phase): for each camera by depth,
// the sky or its clear colour, the opaque mesh renderers, then transparent ones and the flat
// things facing the camera (sprites, particles), then the user-interface canvases over it all.
//
// With no GL device it draws nothing and costs nothing: the null path of headless runs and CI.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/DrawableEvents.hpp"
#include "engine/core/EngineSystem.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/window/DrawLists.hpp"

namespace eng {

class Camera;
class Canvas;
class Engine;
class Light;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;

class SceneRenderer final : public EngineSystem, private DrawableListener {
public:
  static SceneRenderer& Get(); // the running engine's
  explicit SceneRenderer(Engine& engine);
  ~SceneRenderer() override;

  void Draw() override;
  void Shutdown() override;

  // Draws one frame into the screen now (Draw does this when a device exists).
  void DrawFrame();
  // What the last frame cost the GPU side: draw calls and triangles.
  const GlFrameStats& lastFrame() const { return last_; }
  // Drawn frames so far.
  int64_t framesDrawn() const { return frames_; }
  // Times it searched the tree for what to draw: once, when it was made. From then on the
  // drawable components report themselves as they are enabled, disabled or destroyed.
  int64_t listRefreshes() const { return listRefreshes_; }
  // Times its lists were put back in hierarchy order (after something joined or moved).
  int64_t listSorts() const { return lists_.sorts(); }

  // What it draws, in hierarchy order (the order FindObjectsOfType gives), as of the next frame.
  using Lists = DrawLists::Lists;
  const Lists& lists();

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

  // The lists change as the components of its engine report (it listens from when it is made
  // until it is destroyed; nothing while the engine shuts down); canvases are the user-interface
  // system's own list. See DrawLists.
  void DrawableJoined(Component& c, DrawableKind kind) override;
  void DrawableLeft(Component& c, DrawableKind kind) override;
  void DrawableMoved(Component& c, DrawableKind kind) override;
  bool listening() const;
  DrawLists::SceneRoots SceneRoots() const;

  Engine& engine_;
  DrawableEvents& events_; // its engine's: cleared when it goes
  DrawLists lists_;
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
