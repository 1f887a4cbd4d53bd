// A GL entry table that draws nothing and records what the renderer asked
// for, so that batching, packing and uploads are checked without a GPU.
#pragma once
#include <vector>

#include "lib/qex/gpu/gpu.h"
#include "tests/qex/gfx/gfx_test_util.h"

// Stands in for GL so that tests can inspect the renderer's calls. Each table entry pairs a
// captureless lambda with this object, which the lambda gets back through of() to note the call or
// ignore it. Binding state carries over between calls: active_texture picks a unit, bind_texture
// fills it, and an upload is credited to the texture bound there. FakeRenderer builds a context
// over this table with fixed object names that tests compare against.
struct FakeGl {
  struct Upload {
    u32 texture;
    i32 x, y, w, h;
    u32 format;
    i32 row_length;
  };
  std::vector<i32> draws;  // instances of each instanced draw
  std::vector<Upload> uploads;
  std::vector<u32> deleted;
  u32 bound[3] = {0, 0, 0};  // texture of units 0..2
  u32 unit = 0;
  // Generated names start at 100, clear of the fixed texture names 10, 11 and 21 in FakeRenderer.
  u32 next_name = 100;
  // Stays -1 until the uniform is set, so a recorded 0 proves that it was written.
  i32 nspot = -1;
  GpuGl table{};

  static FakeGl* of(void* cx) { return static_cast<FakeGl*>(cx); }

  FakeGl() {
    table.use_program = {[](void*, u32) {}, this};
    table.uniform1i = {[](void* cx, i32 location, i32 v) {
                         // Location 6 must match u_nspot in FakeRenderer's setup.
                         if (location == 6) of(cx)->nspot = v;
                       },
                       this};
    table.uniform2f = {[](void*, i32, float, float) {}, this};
    table.bind_buffer = {[](void*, u32, u32) {}, this};
    table.buffer_upload = {[](void*, u32, const void*, u64) {}, this};
    table.bind_vertex_array = {[](void*, u32) {}, this};
    table.gen_texture = {[](void* cx) { return of(cx)->next_name++; }, this};
    table.bind_texture = {[](void* cx, u32, u32 t) { of(cx)->bound[of(cx)->unit] = t; }, this};
    // GPU_GL_TEXTURE0 + 2 gives unit 2, the last index bound has room for.
    table.active_texture = {[](void* cx, u32 u) { of(cx)->unit = u - GPU_GL_TEXTURE0; }, this};
    table.tex_image_2d = {[](void*, u32, i32, i32, i32, i32, u32, u32, const void*) {}, this};
    table.tex_sub_image = {[](void* cx, u32, i32 x, i32 y, i32 w, i32 h, u32 format, u32, i32 row_length,
                              const void*) {
                             FakeGl* f = of(cx);
                             f->uploads.push_back({f->bound[f->unit], x, y, w, h, format, row_length});
                           },
                           this};
    table.tex_parameteri = {[](void*, u32, u32, i32) {}, this};
    table.bind_framebuffer = {[](void*, u32, u32) {}, this};
    table.viewport = {[](void*, i32, i32, i32, i32) {}, this};
    table.enable = {[](void*, u32) {}, this};
    table.disable = {[](void*, u32) {}, this};
    table.blend_func_separate = {[](void*, u32, u32, u32, u32) {}, this};
    table.draw_arrays_instanced = {[](void* cx, u32, i32, i32, i32 n) { of(cx)->draws.push_back(n); }, this};
    table.read_pixels = {[](void*, i32, i32, i32, i32, u32, u32, void*) {}, this};
    table.delete_texture = {[](void* cx, u32 t) { of(cx)->deleted.push_back(t); }, this};
  }
  // The table entries hold this object's address, so a copy would record into the original.
  FakeGl(const FakeGl&) = delete;
};

// A renderer over the fake table, attached to a canvas of its own.
struct FakeRenderer {
  // Declared before the context, so the table and canvas outlive its release.
  FakeGl gl;
  Scene sc;
  GpuContext g{};
  bool ok = false;
  explicit FakeRenderer(u64 w = 64, u64 h = 48) : sc(w, h) {
    GpuSetup s{};
    s.gl = &gl.table;
    s.program = 1;
    s.u_size = 1;
    s.u_srcsize = 2;
    s.u_atlas = 3;
    s.u_stream = 4;
    s.u_src = 5;
    s.u_nspot = 6;
    s.u_spot = 7;
    s.vertex_array = 2;
    s.quad_buffer = 3;
    s.atlas_texture = 10;
    s.stream_texture = 11;
    s.own = GpuTarget{20, 21, (i32)w, (i32)h};
    ok = gpu_context_init(&g, &s, &sc.canvas);
  }
  ~FakeRenderer() { gpu_context_release(&g); }
};
