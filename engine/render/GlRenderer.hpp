#pragma once
// The drawing primitives on the GL device: lit meshes, and batches of coloured, textured
// triangles (sprites, particles, the user interface). Shaders are GLSL ES 3.00, so the same code
// runs on a phone; on a desktop core context only the version line changes.
//
// Everything here needs a current GlDevice; the scene-level drawing (GlSceneDraw) checks that.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class Texture2D;
class GlDevice;

// One vertex of a lit mesh.
struct GlMeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

// One vertex of an unlit batch (sprites, particles, user interface).
struct GlQuadVertex {
  Vector3 position;
  Vector2 uv;
  Color32 color;
};

// GPU buffers of one mesh, rebuilt when its version changes.
struct GlMeshBuffers {
  uint32_t vao = 0, vbo = 0, ibo = 0;
  uint32_t indexCount = 0;
  uint64_t version = ~0ull;
  uint32_t generation = 0;
};

struct GlLight {
  Vector3 direction{0.3f, -1.0f, 0.4f}; // towards which the light shines, world space
  Color color{1.0f, 0.96f, 0.9f, 1};
  float intensity = 1.0f;
  Color ambient{0.45f, 0.47f, 0.52f, 1};
};

struct GlMaterialParams {
  Color color = Color::White();
  Texture2D* texture = nullptr; // null: plain white
  Vector2 tiling{1, 1};
  Vector2 offset{0, 0};
  bool transparent = false;
  bool unlit = false;
};

// Counters of the frame being drawn.
struct GlFrameStats {
  int drawCalls = 0;
  int triangles = 0;
};

class GlRenderer {
public:
  explicit GlRenderer(GlDevice& device);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  GlDevice& device() const { return device_; }

  // Uploads (or keeps) a mesh's buffers.
  void UploadMesh(GlMeshBuffers& buffers, uint64_t version, const std::vector<GlMeshVertex>& vertices,
                  const std::vector<uint32_t>& indices);
  void FreeMesh(GlMeshBuffers& buffers);

  // The texture's GL name, uploaded again when its pixels changed; the white texture for null.
  uint32_t TextureId(Texture2D* texture);
  uint32_t whiteTexture() const { return white_; }

  void BeginFrame();
  // Camera matrices for the draws that follow.
  void SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection, Vector3 cameraPosition);
  void SetLight(const GlLight& light) { light_ = light; }
  void DrawMesh(const GlMeshBuffers& buffers, const Matrix4x4& model, const GlMaterialParams& material,
                bool doubleSided = false);

  // Coloured, textured triangles in world space (or in pixels when `screenSpace`: origin bottom-left).
  // `clip` (pixels, origin bottom-left) limits the drawing when its size is positive.
  void DrawTriangles(const std::vector<GlQuadVertex>& vertices, const std::vector<uint32_t>& indices,
                     uint32_t textureId, bool screenSpace, Rect clip = {}, bool additive = false,
                     bool depthTest = true);

  // Size in pixels of the target being drawn (for screen-space batches).
  void SetTargetSize(int width, int height);

  const GlFrameStats& stats() const { return stats_; }

private:
  uint32_t Compile(const char* vs, const char* fs);

  GlDevice& device_;
  uint32_t litProgram_ = 0, quadProgram_ = 0, white_ = 0;
  uint32_t quadVao_ = 0, quadVbo_ = 0, quadIbo_ = 0;
  int litMvp_ = -1, litModel_ = -1, litNormal_ = -1, litST_ = -1, litColor_ = -1, litLightDir_ = -1,
      litLightColor_ = -1, litAmbient_ = -1, litTex_ = -1, litUnlit_ = -1;
  int quadVp_ = -1, quadTex_ = -1;
  Matrix4x4 view_{1}, proj_{1}, viewProj_{1};
  Vector3 cameraPos_{0};
  int targetW_ = 1, targetH_ = 1;
  GlLight light_;
  GlFrameStats stats_;
};

} // namespace eng
