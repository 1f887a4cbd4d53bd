// The EGL rig of the GPU tests. One EGL context serves the whole process; each
// rig makes (and deletes) the renderer's objects for its canvas.
#include "tests/support/gpu_egl.h"

#include <cstdio>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/gpu_hooks.h"
#include "lib/qex/gpu/gpu_shaders.h"

#if IVRA_HAVE_EGL

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <vector>

namespace {

// Holds the outcome of the single attempt to start EGL, shared by every rig in the process. After
// a failure, why keeps the reason, so later rigs get the same answer without a new attempt. On the
// surfaceless path surface stays EGL_NO_SURFACE and is passed on as it is.
struct EglState {
  bool tried = false;
  bool ok = false;
  std::string why;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  unsigned program = 0;  // the quad program, built once
};

EglState& egl() {
  static EglState s;
  return s;
}

// eglGetError reports the most recent EGL call of the thread and then resets, so this must run
// straight after the call that failed, before any other EGL call.
std::string egl_error(const char* what) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " (EGL error 0x%x)", (unsigned)eglGetError());
  return std::string(what) + buf;
}

bool egl_open(EglState& s);

// The first call opens EGL; later calls only repeat its result. A failed start is remembered as
// well, so each further rig fails at once with the stored reason.
bool egl_start(std::string* why) {
  EglState& s = egl();
  if (!s.tried) {
    s.tried = true;
    s.ok = egl_open(s);
  } else if (s.ok) {
    // GL calls act on whatever context is current in the thread, so each new rig makes the shared
    // one current again before it touches GL.
    eglMakeCurrent(s.display, s.surface, s.surface, s.context);
  }
  if (!s.ok) *why = s.why;
  return s.ok;
}

// The steps depend on each other: display, API, configuration, context, surface, then making it
// current. Every failing return fills why first, because egl_start hands that text on.
bool egl_open(EglState& s) {
  // Surfaceless first: no window system, no device needed.
  bool surfaceless = false;
  // The platform call is an extension, so it is looked up at run time. Where it is absent, or its
  // display does not initialise, the default display is tried below.
  auto get_platform = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
  if (get_platform) {
    s.display = get_platform(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (s.display != EGL_NO_DISPLAY && eglInitialize(s.display, nullptr, nullptr)) surfaceless = true;
  }
  if (!surfaceless) {
    s.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, nullptr, nullptr)) {
      s.why = egl_error("EGL found no display");
      return false;
    }
  }
  // eglCreateContext makes a context for the API bound to the thread, so the binding has to come
  // before it.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    s.why = egl_error("EGL has no OpenGL ES");
    return false;
  }
  const EGLint config_attrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                 EGL_NONE};
  EGLConfig config = nullptr;
  EGLint n = 0;
  eglChooseConfig(s.display, config_attrs, &config, 1, &n);
  // A missing configuration only ends the start on the default display, where the pbuffer needs
  // one. The surfaceless path goes on with n at 0 and makes its context with a null configuration,
  // since no surface has to match it.
  if (n < 1 && !surfaceless) {
    s.why = egl_error("EGL offers no OpenGL ES 3 configuration");
    return false;
  }
  const EGLint context_attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  s.context = eglCreateContext(s.display, n > 0 ? config : (EGLConfig) nullptr, EGL_NO_CONTEXT, context_attrs);
  if (s.context == EGL_NO_CONTEXT) {
    s.why = egl_error("EGL could not make an OpenGL ES 3 context");
    return false;
  }
  // Without surfaceless support a context needs a surface to become current. One pixel is enough,
  // as the rig draws into its own framebuffer object and not into this surface.
  if (!surfaceless) {
    const EGLint pbuffer_attrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    s.surface = eglCreatePbufferSurface(s.display, config, pbuffer_attrs);
    if (s.surface == EGL_NO_SURFACE) {
      s.why = egl_error("EGL could not make a pbuffer");
      return false;
    }
  }
  if (!eglMakeCurrent(s.display, s.surface, s.surface, s.context)) {
    s.why = egl_error("EGL could not make the context current");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the entry table

// Each entry's context is unused: the rig links GL directly.
void e_use_program(void*, u32 p) { glUseProgram(p); }
void e_uniform1i(void*, i32 l, i32 v) { glUniform1i(l, v); }
void e_uniform2f(void*, i32 l, float a, float b) { glUniform2f(l, a, b); }
void e_bind_buffer(void*, u32 t, u32 b) { glBindBuffer(t, b); }
// Overwrites the buffer from its start without allocating. The storage must already hold n bytes;
// for the quad buffer gpu_rig_start reserves GPU_BATCH quads.
void e_buffer_upload(void*, u32 t, const void* d, u64 n) { glBufferSubData(t, 0, (GLsizeiptr)n, d); }
void e_bind_vertex_array(void*, u32 a) { glBindVertexArray(a); }
u32 e_gen_texture(void*) {
  GLuint t = 0;
  glGenTextures(1, &t);
  return t;
}
void e_bind_texture(void*, u32 target, u32 t) { glBindTexture(target, t); }
void e_active_texture(void*, u32 u) { glActiveTexture(u); }
// The 0 between the size and the format is the border, which OpenGL ES requires to be 0.
void e_tex_image_2d(void*, u32 target, i32 level, i32 fmt, i32 w, i32 h, u32 format, u32 type, const void* d) {
  glTexImage2D(target, level, fmt, w, h, 0, format, type, d);
}
void e_tex_sub_image(void*, u32 target, i32 x, i32 y, i32 w, i32 h, u32 format, u32 type, i32 row_length,
                     const void* p) {
  // The row length is counted in pixels, so a part of a wider image can be sent without copying
  // it: for a 10 pixel wide part of a 640 pixel wide image it is 640. Afterwards it goes back to
  // 0, which means rows as wide as the upload; otherwise later uploads would step through their
  // data wrongly.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
  glTexSubImage2D(target, 0, x, y, w, h, format, type, p);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}
void e_tex_parameteri(void*, u32 target, u32 name, i32 v) { glTexParameteri(target, name, v); }
void e_bind_framebuffer(void*, u32 target, u32 f) { glBindFramebuffer(target, f); }
void e_viewport(void*, i32 x, i32 y, i32 w, i32 h) { glViewport(x, y, w, h); }
void e_enable(void*, u32 c) { glEnable(c); }
void e_disable(void*, u32 c) { glDisable(c); }
// The first two factors apply to colour, the last two to alpha.
void e_blend(void*, u32 a, u32 b, u32 c, u32 d) { glBlendFuncSeparate(a, b, c, d); }
void e_draw(void*, u32 mode, i32 first, i32 count, i32 instances) {
  glDrawArraysInstanced(mode, first, count, instances);
}
void e_read_pixels(void*, i32 x, i32 y, i32 w, i32 h, u32 format, u32 type, void* out) {
  glReadPixels(x, y, w, h, format, type, out);
}
void e_delete_texture(void*, u32 t) { glDeleteTextures(1, &t); }
void e_uniform4fv(void*, i32 l, i32 n, const float* v) { glUniform4fv(l, n, v); }

// The table is zeroed first, and each entry pairs a function with the context pointer it receives
// as its first argument, here null. An entry added to GpuGl needs its line here too, or it stays
// zero.
GpuGl entry_table() {
  GpuGl t{};
  t.use_program = {e_use_program, nullptr};
  t.uniform1i = {e_uniform1i, nullptr};
  t.uniform2f = {e_uniform2f, nullptr};
  t.bind_buffer = {e_bind_buffer, nullptr};
  t.buffer_upload = {e_buffer_upload, nullptr};
  t.bind_vertex_array = {e_bind_vertex_array, nullptr};
  t.gen_texture = {e_gen_texture, nullptr};
  t.bind_texture = {e_bind_texture, nullptr};
  t.active_texture = {e_active_texture, nullptr};
  t.tex_image_2d = {e_tex_image_2d, nullptr};
  t.tex_sub_image = {e_tex_sub_image, nullptr};
  t.tex_parameteri = {e_tex_parameteri, nullptr};
  t.bind_framebuffer = {e_bind_framebuffer, nullptr};
  t.viewport = {e_viewport, nullptr};
  t.enable = {e_enable, nullptr};
  t.disable = {e_disable, nullptr};
  t.blend_func_separate = {e_blend, nullptr};
  t.draw_arrays_instanced = {e_draw, nullptr};
  t.read_pixels = {e_read_pixels, nullptr};
  t.delete_texture = {e_delete_texture, nullptr};
  t.uniform4fv = {e_uniform4fv, nullptr};
  return t;
}

// ---------------------------------------------------------------- objects

GLuint compile(GLenum kind, const char* text, std::string* why) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  // A shader that fails to compile is deleted here, so the caller has nothing to free and only
  // tests for 0. The log is cut to the buffer's size.
  if (!ok) {
    char log[4096] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    *why = std::string(GPU_SHADER_FAILED) + " " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Makes a texture with one byte per texel and undefined contents. The filters must be set: GL's
// default minifying filter expects mipmaps, and with a single level the texture would be
// incomplete and not sample its texels.
GLuint one_byte_texture(int w, int h) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return t;
}

// The unit square's corners, made by the first rig and kept for later ones, which is why
// gpu_rig_stop does not delete it.
GLuint g_corner_buffer = 0;

}  // namespace

// Pairs the given fragment shader with the renderer's own vertex shader. A context must be
// current, so gpu_rig_start has to have succeeded first, except for its own call. The caller owns
// the program returned.
unsigned gpu_rig_program(const char* fragment, std::string* why) {
  GLuint vs = compile(GL_VERTEX_SHADER, gpu_vs, why);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, why);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion; GL frees them together with the program.
  // Dropping them here means that both outcomes of the link need to care for the program alone.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    *why = std::string(GPU_SHADER_FAILED) + " " + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

bool gpu_rig_start(GpuRig* rig, Canvas* canvas, std::string* why) {
  if (!egl_start(why)) return false;
  // GL assumes rows padded to 4 bytes. With one-byte textures a row 5 texels wide would be taken
  // as 8 bytes, and each following row would start 3 bytes too late.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  EglState& state = egl();
  // The program outlives the rig. When the build fails, the stored value stays 0 and the next rig
  // tries again.
  if (!state.program) state.program = gpu_rig_program(gpu_fs, why);
  if (!state.program) return false;
  GLuint program = state.program;

  rig->gl = entry_table();
  GpuSetup& s = rig->setup;
  s = GpuSetup{};
  // The setup points into the rig itself, so a started rig must stay at its address and not be
  // copied or moved.
  s.gl = &rig->gl;
  s.program = program;
  // GL gives -1 for a name that is not an active uniform of the program, and setting a uniform at
  // -1 does nothing.
  s.u_size = glGetUniformLocation(program, "u_size");
  s.u_srcsize = glGetUniformLocation(program, "u_srcsize");
  s.u_atlas = glGetUniformLocation(program, "u_atlas");
  s.u_stream = glGetUniformLocation(program, "u_stream");
  s.u_src = glGetUniformLocation(program, "u_src");
  s.u_nspot = glGetUniformLocation(program, "u_nspot");
  s.u_spot = glGetUniformLocation(program, "u_spot");

  if (!g_corner_buffer) {
    // Four points in the order a triangle strip needs: (0,0), (1,0), (0,1), (1,1).
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenBuffers(1, &g_corner_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, g_corner_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  }
  glGenVertexArrays(1, &s.vertex_array);
  // The vertex array remembers, for each attribute, the buffer bound when glVertexAttribPointer is
  // called. So the corner buffer is bound for attribute 0, and the quad buffer is bound before
  // attributes 1 to 8 are set.
  glBindVertexArray(s.vertex_array);
  glBindBuffer(GL_ARRAY_BUFFER, g_corner_buffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &s.quad_buffer);
  glBindBuffer(GL_ARRAY_BUFFER, s.quad_buffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(GPU_BATCH * sizeof(GpuQuad)), nullptr, GL_DYNAMIC_DRAW);
  // Each quad is read as eight groups of four floats, 16 bytes apart: attribute 1 at offset 0,
  // attribute 3 at 32, attribute 8 at 112. The divisor of 1 moves them on once per instance, while
  // the corners move on per vertex. A change to GpuQuad's layout must be matched here and in the
  // vertex shader.
  for (GLuint a = 1; a <= 8; a++) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(GpuQuad), (const void*)(uintptr_t)((a - 1) * 16));
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);

  s.atlas_texture = one_byte_texture(GPU_ATLAS_SIZE, GPU_ATLAS_SIZE);
  s.stream_texture = one_byte_texture(GPU_STREAM_WIDTH, GPU_STREAM_HEIGHT);
  i32 W = (i32)canvas_width(canvas), H = (i32)canvas_height(canvas);
  glGenTextures(1, &s.own.texture);
  glBindTexture(GL_TEXTURE_2D, s.own.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &s.own.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, s.own.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.own.texture, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *why = "the renderer's framebuffer is not complete";
    return false;
  }
  s.own.width = W;
  s.own.height = H;
  if (!gpu_context_init(&rig->ctx, &s, canvas)) {
    *why = "no memory for the renderer";
    return false;
  }
  rig->canvas = canvas;
  // Set before the error check below, because gpu_rig_stop does nothing for a rig that is not
  // started.
  rig->started = true;
  // The target starts as the canvas is.
  gpu_write_back(&rig->ctx, canvas, 0, 0, W, H);
  // GL keeps an error until it is asked for, so this one check covers the calls above it.
  if (glGetError() != GL_NO_ERROR) {
    *why = "GL reported an error while the renderer was made";
    gpu_rig_stop(rig);
    return false;
  }
  return true;
}

void gpu_rig_stop(GpuRig* rig) {
  // Makes a second stop, or a stop of a rig that never started, do nothing.
  if (!rig->started) return;
  GpuSetup& s = rig->setup;
  // Deleted while the context still holds its name, before the context is released.
  if (rig->ctx.layer_texture) glDeleteTextures(1, &rig->ctx.layer_texture);
  gpu_context_release(&rig->ctx);
  glDeleteFramebuffers(1, &s.own.framebuffer);
  GLuint textures[] = {s.own.texture, s.atlas_texture, s.stream_texture};
  glDeleteTextures(3, textures);
  glDeleteBuffers(1, &s.quad_buffer);
  glDeleteVertexArrays(1, &s.vertex_array);
  gpu_hooks_set(nullptr);
  rig->started = false;
}

void gpu_rig_read_all(GpuRig* rig) {
  i64 W = (i64)canvas_width(rig->canvas), H = (i64)canvas_height(rig->canvas);
  gpu_read_back(&rig->ctx, rig->canvas, 0, 0, W, H);
  glFinish();
  canvas_set_gpu(rig->canvas, &rig->ctx);
}

void gpu_rig_finish() { glFinish(); }

unsigned gpu_rig_texture(const void* rgba, int w, int h, bool linear) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  GLint f = linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  // GL repeats textures by default, so linear filtering at one edge would mix in texels from the
  // opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

void gpu_rig_delete_program(unsigned program) { glDeleteProgram(program); }

void gpu_rig_delete_texture(unsigned texture) {
  GLuint t = texture;
  glDeleteTextures(1, &t);
}

std::string gpu_rig_renderer_name() {
  const GLubyte* s = glGetString(GL_RENDERER);
  // glGetString gives null when it fails, for instance with no current context; the name is then
  // empty.
  return s ? std::string((const char*)s) : std::string();
}

#else  // no EGL at build time

// Without EGL the same functions exist, so tests build unchanged: this one gives a reason to skip,
// those that return an object give 0, and the clean-up calls do nothing.
bool gpu_rig_start(GpuRig*, Canvas*, std::string* why) {
  *why = "EGL and OpenGL ES 3 were not found when the tests were built";
  return false;
}
void gpu_rig_stop(GpuRig*) {}
void gpu_rig_read_all(GpuRig*) {}
void gpu_rig_finish() {}
unsigned gpu_rig_program(const char*, std::string* why) {
  *why = "no EGL";
  return 0;
}
unsigned gpu_rig_texture(const void*, int, int, bool) { return 0; }
void gpu_rig_delete_program(unsigned) {}
void gpu_rig_delete_texture(unsigned) {}
std::string gpu_rig_renderer_name() { return std::string(); }

#endif
