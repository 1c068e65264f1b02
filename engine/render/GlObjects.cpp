#include "engine/render/GlObjects.hpp"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/GlDevice.hpp"

namespace eng {
namespace {

// The name the context would give out next for one kind of object; taken back at once.
GLuint NextName(void (*gen)(GLsizei, GLuint*), void (*del)(GLsizei, const GLuint*)) {
  GLuint n = 0;
  gen(1, &n);
  del(1, &n);
  return n;
}

int Live(GLboolean (*is)(GLuint), GLuint upTo) {
  int n = 0;
  for (GLuint name = 1; name <= upTo; ++name) n += is(name) == GL_TRUE;
  return n;
}

// glGen* and glDelete* are function pointers in epoxy: wrap the ones taking the same arguments.
void GenTextures(GLsizei n, GLuint* p) { glGenTextures(n, p); }
void DelTextures(GLsizei n, const GLuint* p) { glDeleteTextures(n, p); }
void GenBuffers(GLsizei n, GLuint* p) { glGenBuffers(n, p); }
void DelBuffers(GLsizei n, const GLuint* p) { glDeleteBuffers(n, p); }
void GenArrays(GLsizei n, GLuint* p) { glGenVertexArrays(n, p); }
void DelArrays(GLsizei n, const GLuint* p) { glDeleteVertexArrays(n, p); }
void GenFramebuffers(GLsizei n, GLuint* p) { glGenFramebuffers(n, p); }
void DelFramebuffers(GLsizei n, const GLuint* p) { glDeleteFramebuffers(n, p); }
GLboolean IsTexture(GLuint n) { return glIsTexture(n); }
GLboolean IsBuffer(GLuint n) { return glIsBuffer(n); }
GLboolean IsArray(GLuint n) { return glIsVertexArray(n); }
GLboolean IsProgram(GLuint n) { return glIsProgram(n); }
GLboolean IsFramebuffer(GLuint n) { return glIsFramebuffer(n); }

} // namespace

std::string GlObjectCounts::ToString() const {
  return "textures " + std::to_string(textures) + ", buffers " + std::to_string(buffers) + ", vertex arrays " +
         std::to_string(vertexArrays) + ", programs " + std::to_string(programs) + ", framebuffers " +
         std::to_string(framebuffers);
}

GlObjectCounts CountGlObjects(unsigned margin) {
  GlObjectCounts c;
  if (!GlDevice::Current()) return c;
  c.textures = Live(IsTexture, NextName(GenTextures, DelTextures) + margin);
  c.buffers = Live(IsBuffer, NextName(GenBuffers, DelBuffers) + margin);
  c.vertexArrays = Live(IsArray, NextName(GenArrays, DelArrays) + margin);
  // Programs and shaders share one namespace and have no generator of bare names.
  const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
  glDeleteShader(shader);
  c.programs = Live(IsProgram, shader + margin);
  c.framebuffers = Live(IsFramebuffer, NextName(GenFramebuffers, DelFramebuffers) + margin);
  return c;
}

} // namespace eng
