#pragma once
// The web build's GL: WebGL 2 through Emscripten's OpenGL ES 3.0 headers. The engine's drawing
// uses only what ES 3.0 has, so the desktop's loader header maps onto them one to one.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
