// A GPU renderer for tests and benchmarks: an OpenGL ES 3 context made with
// EGL on Mesa's software rasteriser (surfaceless, or a pbuffer), the quad
// program built from the renderer's shader texts, its buffers, textures and
// framebuffer, and the GL entry table filled from the context. The program
// itself never does any of this.
//
// Where EGL cannot start (no library at build time, no display, no ES 3
// context, shaders that do not build), gpu_rig_start says why and returns
// false; the tests then skip.
#pragma once
#include <string>

#include "lib/qex/gpu/gpu.h"

struct Canvas;

struct GpuRig {
  GpuGl gl{};
  GpuSetup setup{};
  GpuContext ctx{};
  Canvas* canvas = nullptr;
  bool started = false;
};

// Makes the renderer for a canvas (its own target the canvas's size, filled
// with the canvas's pixels) and attaches it. False with the reason in why.
bool gpu_rig_start(GpuRig* rig, Canvas* canvas, std::string* why);
// Detaches the renderer and deletes its GL objects (the quad program, built
// once, serves every rig).
void gpu_rig_stop(GpuRig* rig);
// Reads the whole own target into the canvas pixels and attaches the renderer
// again (so drawing can go on).
void gpu_rig_read_all(GpuRig* rig);
// Waits until GL has drawn everything asked of it.
void gpu_rig_finish();
// Builds a program from the vertex shader and a fragment shader text; 0 with
// the compiler's log in why on failure.
unsigned gpu_rig_program(const char* fragment, std::string* why);
void gpu_rig_delete_program(unsigned program);
// A texture whose texel row r holds row r of the image (rows uploaded in
// order; render targets hold theirs bottom up). Filtering nearest, or linear.
unsigned gpu_rig_texture(const void* rgba, int w, int h, bool linear);
void gpu_rig_delete_texture(unsigned texture);
// The renderer's name: "llvmpipe (...)" on Mesa's software rasteriser.
std::string gpu_rig_renderer_name();
