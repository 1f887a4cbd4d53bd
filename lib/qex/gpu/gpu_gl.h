// The GL entry table: every OpenGL ES 3.0 call the renderer makes goes
// through one of these function values (code and the context it is called
// with), handed over by whoever creates the renderer. Nothing here links or
// loads GL; the program creates no renderer and so makes no GL call.
//
// The entries stand in the order of their places in the table. Two entries
// take argument lists of their own: the buffer upload replaces the buffer's
// bytes from offset 0, and the sub-image upload carries the source row length
// in pixels (the GL_UNPACK_ROW_LENGTH of the upload).
#pragma once
#include "lib/base/types.h"

// The OpenGL ES enumerants the renderer passes.
constexpr u32 GPU_GL_TRIANGLE_STRIP = 0x0005;
constexpr u32 GPU_GL_ONE = 1;
constexpr u32 GPU_GL_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr u32 GPU_GL_BLEND = 0x0BE2;
constexpr u32 GPU_GL_TEXTURE_2D = 0x0DE1;
constexpr u32 GPU_GL_UNSIGNED_BYTE = 0x1401;
constexpr u32 GPU_GL_RED = 0x1903;
constexpr u32 GPU_GL_RGBA = 0x1908;
constexpr u32 GPU_GL_NEAREST = 0x2600;
constexpr u32 GPU_GL_LINEAR = 0x2601;
constexpr u32 GPU_GL_TEXTURE_MAG_FILTER = 0x2800;
constexpr u32 GPU_GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr u32 GPU_GL_TEXTURE_WRAP_S = 0x2802;
constexpr u32 GPU_GL_TEXTURE_WRAP_T = 0x2803;
constexpr u32 GPU_GL_RGBA8 = 0x8058;
constexpr u32 GPU_GL_CLAMP_TO_EDGE = 0x812F;
constexpr u32 GPU_GL_R8 = 0x8229;
constexpr u32 GPU_GL_TEXTURE0 = 0x84C0;
constexpr u32 GPU_GL_ARRAY_BUFFER = 0x8892;
constexpr u32 GPU_GL_FRAMEBUFFER = 0x8D40;

// A function value: the code, called with the context first.
template <typename Fn>
struct GpuGlEntry {
  Fn* code;
  void* context;
};

using GpuGlUseProgram = void(void* cx, u32 program);
using GpuGlUniform1i = void(void* cx, i32 location, i32 value);
using GpuGlUniform2f = void(void* cx, i32 location, float a, float b);
using GpuGlBindBuffer = void(void* cx, u32 target, u32 buffer);
using GpuGlBufferUpload = void(void* cx, u32 target, const void* data, u64 bytes);
using GpuGlBindVertexArray = void(void* cx, u32 array);
using GpuGlGenTexture = u32(void* cx);
using GpuGlBindTexture = void(void* cx, u32 target, u32 texture);
using GpuGlActiveTexture = void(void* cx, u32 unit);
using GpuGlTexImage2D = void(void* cx, u32 target, i32 level, i32 internal_format, i32 w, i32 h, u32 format,
                             u32 type, const void* data);
using GpuGlTexSubImage = void(void* cx, u32 target, i32 x, i32 y, i32 w, i32 h, u32 format, u32 type, i32 row_length,
                              const void* pixels);
using GpuGlTexParameteri = void(void* cx, u32 target, u32 name, i32 value);
using GpuGlBindFramebuffer = void(void* cx, u32 target, u32 framebuffer);
using GpuGlViewport = void(void* cx, i32 x, i32 y, i32 w, i32 h);
using GpuGlCapability = void(void* cx, u32 capability);
using GpuGlBlendFuncSeparate = void(void* cx, u32 src_rgb, u32 dst_rgb, u32 src_alpha, u32 dst_alpha);
using GpuGlDrawArraysInstanced = void(void* cx, u32 mode, i32 first, i32 count, i32 instances);
using GpuGlReadPixels = void(void* cx, i32 x, i32 y, i32 w, i32 h, u32 format, u32 type, void* out);
using GpuGlDeleteTexture = void(void* cx, u32 texture);
using GpuGlUniform4fv = void(void* cx, i32 location, i32 count, const float* values);

struct GpuGl {
  GpuGlEntry<GpuGlUseProgram> use_program;
  GpuGlEntry<GpuGlUniform1i> uniform1i;
  GpuGlEntry<GpuGlUniform2f> uniform2f;
  GpuGlEntry<GpuGlBindBuffer> bind_buffer;
  GpuGlEntry<GpuGlBufferUpload> buffer_upload;
  GpuGlEntry<GpuGlBindVertexArray> bind_vertex_array;
  GpuGlEntry<GpuGlGenTexture> gen_texture;
  GpuGlEntry<GpuGlBindTexture> bind_texture;
  GpuGlEntry<GpuGlActiveTexture> active_texture;
  GpuGlEntry<GpuGlTexImage2D> tex_image_2d;
  GpuGlEntry<GpuGlTexSubImage> tex_sub_image;
  GpuGlEntry<GpuGlTexParameteri> tex_parameteri;
  GpuGlEntry<GpuGlBindFramebuffer> bind_framebuffer;
  GpuGlEntry<GpuGlViewport> viewport;
  GpuGlEntry<GpuGlCapability> enable;
  GpuGlEntry<GpuGlCapability> disable;
  GpuGlEntry<GpuGlBlendFuncSeparate> blend_func_separate;
  GpuGlEntry<GpuGlDrawArraysInstanced> draw_arrays_instanced;
  GpuGlEntry<GpuGlReadPixels> read_pixels;
  GpuGlEntry<GpuGlDeleteTexture> delete_texture;
  // Further entries: the background spots (u_spot), which the renderer's own
  // drawing never sets; null leaves them unset.
  GpuGlEntry<GpuGlUniform4fv> uniform4fv;
};

// Calls an entry with its context.
template <typename Fn, typename... A>
inline auto gpu_gl_call(const GpuGlEntry<Fn>& e, A... args) {
  return e.code(e.context, args...);
}
