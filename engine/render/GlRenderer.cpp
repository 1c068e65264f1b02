/*
 * Compiles two shader programs and a one-pixel white texture at construction, then turns meshes
 * and triangle batches into GL draw calls. The target size, camera matrices and light are stored
 * state: a draw uses the values set last, so they must be set before it. Mesh buffers live with
 * the caller and are filled by UploadMesh before DrawMesh can show them, while triangle batches
 * are streamed through one shared buffer pair. Both draw methods set the program, blending and
 * culling they need and afterwards restore depth writes, which BeginFrame does not set.
 */
#include "engine/render/GlRenderer.hpp"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/render/GlTextureUpload.hpp"

namespace eng {
namespace {

// uST holds tiling in xy and offset in zw: tiling (2, 2) with offset (0.5, 0) sends uv (1, 1) to
// (2.5, 2).
const char* const kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uST;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vUv = aUv * uST.xy + uST.zw;
  vNormal = uNormalMat * aNormal;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// uLightDir points the way the light travels, hence the minus signs. A face square to the light
// gets 1 + 0.15 of the light colour, one edge-on gets 0.075, and one facing straight away gets
// ambient alone. The normal is normalized again because scaling and interpolation change its
// length.
const char* const kLitFs = R"(
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uUnlit;
out vec4 fragColor;
void main() {
  vec4 base = texture(uTex, vUv) * uColor;
  if (uUnlit == 1) { fragColor = base; return; }
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  // A little wrap-around light so faces turned away from the sun are not flat black.
  float wrap = max(dot(n, -uLightDir) * 0.5 + 0.5, 0.0) * 0.15;
  fragColor = vec4(base.rgb * (uAmbient + uLightColor * (diffuse + wrap)), base.a);
}
)";

// Positions arrive already in world space or pixels, so one matrix is enough and a batch can mix
// many sprites.
const char* const kQuadVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uVp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uVp * vec4(aPos, 1.0);
}
)";

const char* const kQuadFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  fragColor = texture(uTex, vUv) * vColor;
}
)";

// Returns a shader the caller must delete. On failure the log is read before the shader is
// deleted, since the log goes with it, and the text travels in the exception.
uint32_t CompileStage(GLenum kind, const std::string& src) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048] = {};
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    glDeleteShader(s);
    throw std::runtime_error(std::string("shader compile failed: ") + buf);
  }
  return s;
}

} // namespace

// The sources above carry no version line; the device's header goes in front because GLSL wants
// #version before anything else. Throws when a stage or the link fails.
uint32_t GlRenderer::Compile(const char* vs, const char* fs) {
  const std::string head = device_.shaderHeader();
  GLuint v = CompileStage(GL_VERTEX_SHADER, head + vs);
  GLuint f = CompileStage(GL_FRAGMENT_SHADER, head + fs);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked here and go away together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048] = {};
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    glDeleteProgram(p);
    throw std::runtime_error(std::string("shader link failed: ") + buf);
  }
  return p;
}

GlRenderer::GlRenderer(GlDevice& device) : device_(device) {
  InstallTextureGpuHook();
  litProgram_ = Compile(kLitVs, kLitFs);
  quadProgram_ = Compile(kQuadVs, kQuadFs);
  // Locations are fixed once a program is linked, so they are looked up once. A uniform the linker
  // found inactive gives -1, which glUniform calls ignore.
  litMvp_ = glGetUniformLocation(litProgram_, "uMvp");
  litModel_ = glGetUniformLocation(litProgram_, "uModel");
  litNormal_ = glGetUniformLocation(litProgram_, "uNormalMat");
  litST_ = glGetUniformLocation(litProgram_, "uST");
  litColor_ = glGetUniformLocation(litProgram_, "uColor");
  litLightDir_ = glGetUniformLocation(litProgram_, "uLightDir");
  litLightColor_ = glGetUniformLocation(litProgram_, "uLightColor");
  litAmbient_ = glGetUniformLocation(litProgram_, "uAmbient");
  litTex_ = glGetUniformLocation(litProgram_, "uTex");
  litUnlit_ = glGetUniformLocation(litProgram_, "uUnlit");
  quadVp_ = glGetUniformLocation(quadProgram_, "uVp");
  quadTex_ = glGetUniformLocation(quadProgram_, "uTex");

  // Multiplying by white changes nothing, so untextured draws use the same shaders as textured
  // ones.
  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
  // The default minifying filter expects mipmaps; with just level 0 the texture would be
  // incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);
  glGenBuffers(1, &quadIbo_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  // The vertex array remembers this index buffer binding, so it must be bound while quadVao_ is;
  // DrawTriangles relies on that.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GlQuadVertex),
                        reinterpret_cast<void*>(offsetof(GlQuadVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GlQuadVertex),
                        reinterpret_cast<void*>(offsetof(GlQuadVertex, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE normalizes the bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlQuadVertex),
                        reinterpret_cast<void*>(offsetof(GlQuadVertex, color)));
  glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
  if (GlDevice::Current() != &device_) return; // the context is gone with its objects
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &quadVbo_);
  glDeleteBuffers(1, &quadIbo_);
  glDeleteVertexArrays(1, &quadVao_);
  // A program still in use is only marked for deletion: leave none in use, so both go now.
  glUseProgram(0);
  glDeleteProgram(litProgram_);
  glDeleteProgram(quadProgram_);
}

void GlRenderer::UploadMesh(GlMeshBuffers& b, uint64_t version, const std::vector<GlMeshVertex>& vertices,
                            const std::vector<uint32_t>& indices) {
  // Names from an older context mean nothing in this one and could match unrelated objects, so
  // they are forgotten, not deleted.
  if (b.generation != device_.generation()) b = GlMeshBuffers{};
  // Changed vertices or indices need a new version number, or the old contents stay on the GPU.
  if (b.vao && b.version == version) return;
  if (!b.vao) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GlMeshVertex),
                          reinterpret_cast<void*>(offsetof(GlMeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GlMeshVertex),
                          reinterpret_cast<void*>(offsetof(GlMeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GlMeshVertex),
                          reinterpret_cast<void*>(offsetof(GlMeshVertex, uv)));
  } else {
    // The vertex array brings back its index buffer but not the GL_ARRAY_BUFFER binding, which has
    // to be made again for the upload below.
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GlMeshVertex)), vertices.data(),
               GL_DYNAMIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_DYNAMIC_DRAW);
  glBindVertexArray(0);
  b.indexCount = static_cast<uint32_t>(indices.size());
  b.version = version;
  b.generation = device_.generation();
}

// Deletes the names only while the context that made them is current, but resets the struct in
// either case, so a second call does nothing.
void GlRenderer::FreeMesh(GlMeshBuffers& b) {
  if (b.vao && b.generation == device_.generation() && GlDevice::Current() == &device_) {
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
    glDeleteVertexArrays(1, &b.vao);
  }
  b = GlMeshBuffers{};
}

uint32_t GlRenderer::TextureId(Texture2D* texture) {
  if (!texture) return white_;
  return GlTextureOf(*texture, device_);
}

void GlRenderer::BeginFrame() {
  stats_ = {};
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal lets a later draw at exactly the same depth show over an earlier one.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_SCISSOR_TEST);
}

// Sizes below 1 become 1, which keeps the screen-space projection from dividing by zero.
void GlRenderer::SetTargetSize(int width, int height) {
  targetW_ = width > 0 ? width : 1;
  targetH_ = height > 0 ? height : 1;
}

void GlRenderer::SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection, Vector3 cameraPosition) {
  view_ = view;
  proj_ = projection;
  // Matrices apply right to left: view first, then projection.
  viewProj_ = projection * view;
  cameraPos_ = cameraPosition;
}

void GlRenderer::DrawMesh(const GlMeshBuffers& b, const Matrix4x4& model, const GlMaterialParams& m, bool doubleSided) {
  if (!b.vao || b.indexCount == 0) return;
  glUseProgram(litProgram_);
  const Matrix4x4 mvp = viewProj_ * model;
  // The inverse transpose keeps normals perpendicular to the surface under uneven scale: scaling x
  // by 2 scales the normal's x by 0.5.
  const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
  glUniformMatrix4fv(litMvp_, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix4fv(litModel_, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(litNormal_, 1, GL_FALSE, glm::value_ptr(normalMat));
  glUniform4f(litST_, m.tiling.x, m.tiling.y, m.offset.x, m.offset.y);
  glUniform4f(litColor_, m.color.r, m.color.g, m.color.b, m.color.a);
  const Vector3 dir = glm::normalize(light_.direction);
  glUniform3f(litLightDir_, dir.x, dir.y, dir.z);
  // Intensity is folded into the colour, so 0.9 at intensity 2 is sent as 1.8; ambient is not
  // affected by it.
  glUniform3f(litLightColor_, light_.color.r * light_.intensity, light_.color.g * light_.intensity,
              light_.color.b * light_.intensity);
  glUniform3f(litAmbient_, light_.ambient.r, light_.ambient.g, light_.ambient.b);
  glUniform1i(litUnlit_, m.unlit ? 1 : 0);
  // The unit is chosen before TextureId runs, because an upload in there binds to whichever unit
  // is active.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureId(m.texture));
  glUniform1i(litTex_, 0);
  // Front faces wind clockwise in our left-handed world, and still do on screen after the
  // right-handed view matrix; a mirrored transform turns the winding around.
  const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
  glFrontFace(mirrored ? GL_CCW : GL_CW);
  if (doubleSided)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
  // An alpha below 1 blends even without the transparent flag. Blended meshes test depth but do
  // not write it, so opaque meshes belong before them: one drawn later, farther away, would paint
  // over them.
  if (m.transparent || m.color.a < 1.0f) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(b.vao);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  // Depth writes must be back on before the next clear too, as glClear respects the depth mask.
  glFrontFace(GL_CW);
  glDepthMask(GL_TRUE);
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int>(b.indexCount / 3);
}

void GlRenderer::DrawTriangles(const std::vector<GlQuadVertex>& vertices, const std::vector<uint32_t>& indices,
                               uint32_t textureId, bool screenSpace, Rect clip, bool additive, bool depthTest) {
  if (vertices.empty() || indices.empty()) return;
  glUseProgram(quadProgram_);
  // On a 540 pixel wide target the screen-space matrix puts x = 270 at the centre, 0 in clip
  // space.
  Matrix4x4 vp = viewProj_;
  if (screenSpace)
    vp = glm::ortho(0.0f, static_cast<float>(targetW_), 0.0f, static_cast<float>(targetH_), -1000.0f, 1000.0f);
  glUniformMatrix4fv(quadVp_, 1, GL_FALSE, glm::value_ptr(vp));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textureId ? textureId : white_);
  glUniform1i(quadTex_, 0);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Additive adds colour times alpha to what is there. The other mode blends alpha with its own
  // factors: half-transparent over opaque gives 0.5 + 1 * 0.5 = 1, where the colour factors would
  // leave 0.75 in the target.
  if (additive)
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (depthTest && !screenSpace)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  // A clip without a positive size means no clipping, not an empty area.
  if (clip.width > 0 && clip.height > 0) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(RoundToInt(clip.x), RoundToInt(clip.y), RoundToInt(clip.width), RoundToInt(clip.height));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  // The vertex array comes first, since the index upload goes to the buffer bound inside it.
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  // Fresh storage on each call lets earlier batches still waiting to be drawn keep their own data.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GlQuadVertex)), vertices.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  // A scissor left on would also limit later clears and mesh draws. Blending stays on, as DrawMesh
  // chooses its own.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int>(indices.size() / 3);
}

} // namespace eng
