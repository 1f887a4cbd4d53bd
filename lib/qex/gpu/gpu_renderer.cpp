// The GPU renderer. Index of this file:
//   set-up and the hook table
//   quads, batching and the flush
//   boxes
//   drawing: rectangles, rounded rectangles, shadows, coverage masks, layers
//   read-back and write-back
#include <cstring>

#include "lib/base/mem.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/gpu_hooks.h"
#include "lib/qex/gfx/numeric.h"
#include "lib/qex/gfx/raster.h"
#include "lib/qex/gpu/gpu.h"

namespace {

// Turns drawing calls into 128-byte quads queued in a GpuContext, and sends the queue to OpenGL as
// one instanced draw. A drawing call cuts its box to the canvas clip, calls gpu_batch to settle
// target, blending and source, then appends a quad and fills it in. That order matters: gpu_batch
// may flush, and it is what leaves room for the append. The shader works out coverage from the
// unrounded geometry, so the box only has to reach the touched pixels. Layers, read-back and
// write-back flush before they move pixels, which keeps the results in drawing order.
constexpr u64 QUAD_BYTES = sizeof(GpuQuad);
constexpr u64 ATLAS_BYTES = (u64)GPU_ATLAS_SIZE * GPU_ATLAS_SIZE;
constexpr u64 STREAM_BYTES = (u64)GPU_STREAM_WIDTH * GPU_STREAM_HEIGHT;
constexpr u64 KEYS_BYTES = GPU_ATLAS_SLOTS * sizeof(GpuAtlasEntry);
// The vertex shader reads a quad as eight vec4 attributes, at locations 1 to 8: 8 * 4 floats * 4
// bytes = 128. A change of size has to be made in the shader's inputs and the vertex array's
// layout as well.
static_assert(QUAD_BYTES == 128, "a quad is 32 floats");
static_assert(sizeof(GpuAtlasEntry) == 14 * 8, "an atlas slot is fourteen words");

// The text code's glyph calls, over the atlas's own records.
const void* hook_atlas_find(GpuContext* g, const u64* key) {
  // The key is copied into the atlas's own key type, so the caller must supply at least sizeof
  // k.word readable bytes.
  GpuGlyphKey k;
  std::memcpy(k.word, key, sizeof k.word);
  return gpu_atlas_find(g, &k);
}

const void* hook_atlas_insert(GpuContext* g, const u64* key, const Raster* raster, i64 rx, i64 ry, i64 px, i64 py) {
  GpuGlyphKey k;
  std::memcpy(k.word, key, sizeof k.word);
  return gpu_atlas_insert(g, &k, raster, rx, ry, px, py);
}

// The entry is the untyped pointer that the find and insert hooks return; nothing else may be
// passed, as it is cast back without a check.
void hook_draw_glyph(GpuContext* g, const void* entry, i64 x, i64 y, Colour colour, bool gradient, double top,
                     double bottom, Colour colour1) {
  gpu_draw_glyph(g, (const GpuAtlasEntry*)entry, x, y, colour, gradient, top, bottom, colour1);
}

// The initialiser is positional, so the functions must stay in the order of the fields of
// GpuHooks.
constexpr GpuHooks RENDERER_HOOKS = {
    gpu_fill_rect,    gpu_rrect,       gpu_fill_raster,   gpu_shadow,      gpu_layer_composite,
    gpu_read_back,    gpu_write_back,  hook_atlas_find,   hook_atlas_insert, hook_draw_glyph,
};

inline i64 clampi(i64 v, i64 lo, i64 hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// ---------------------------------------------------------------- set-up and the hook table

bool gpu_context_init(GpuContext* g, const GpuSetup* s, Canvas* canvas) {
  *g = GpuContext{};
  g->quads = (GpuQuad*)mem_alloc_pages(GPU_BATCH * QUAD_BYTES);
  g->atlas_pixels = (u8*)mem_alloc_pages(ATLAS_BYTES);
  g->stream_pixels = (u8*)mem_alloc_pages(STREAM_BYTES);
  g->atlas_keys = (GpuAtlasEntry*)mem_alloc_pages(KEYS_BYTES);
  // One check serves all four allocations. The context was cleared first, so the release sees null
  // for whatever failed, frees the rest and leaves the canvas alone, since g->canvas is not set
  // yet.
  if (!g->quads || !g->atlas_pixels || !g->stream_pixels || !g->atlas_keys) {
    gpu_context_release(g);
    return false;
  }
  g->gl = s->gl;
  g->program = s->program;
  g->u_size = s->u_size;
  g->u_srcsize = s->u_srcsize;
  g->u_atlas = s->u_atlas;
  g->u_stream = s->u_stream;
  g->u_src = s->u_src;
  g->u_nspot = s->u_nspot;
  g->u_spot = s->u_spot;
  g->vertex_array = s->vertex_array;
  g->quad_buffer = s->quad_buffer;
  g->atlas_texture = s->atlas_texture;
  g->stream_texture = s->stream_texture;
  g->own = s->own;
  g->canvas = canvas;
  // Starts the dirty areas empty: the low edge lies at the far end while the other bounds are
  // still zero from the clearing above, so the first change can pull the edge in with a plain
  // minimum.
  g->atlas_dirty_x0 = g->atlas_dirty_y0 = GPU_ATLAS_SIZE;
  g->stream_dirty_from = GPU_STREAM_HEIGHT;
  // The table is installed without a context; the hooks receive theirs as an argument on each
  // call. This comes after the last step that can fail, so a failed set-up leaves the hooks as
  // they were.
  gpu_hooks_set(&RENDERER_HOOKS);
  if (canvas) canvas_set_gpu(canvas, g);
  return true;
}

void gpu_context_release(GpuContext* g) {
  // The canvas is detached only if it still points at this context, so one that has since been
  // given to another context keeps it. The clearing at the end makes a second release do nothing.
  if (g->canvas && canvas_gpu(g->canvas) == g) canvas_set_gpu(g->canvas, nullptr);
  if (g->quads) mem_free_pages(g->quads, GPU_BATCH * QUAD_BYTES);
  if (g->atlas_pixels) mem_free_pages(g->atlas_pixels, ATLAS_BYTES);
  if (g->stream_pixels) mem_free_pages(g->stream_pixels, STREAM_BYTES);
  if (g->atlas_keys) mem_free_pages(g->atlas_keys, KEYS_BYTES);
  *g = GpuContext{};
}

Canvas* gpu_canvas(const GpuContext* g) { return g->canvas; }
const GpuGl* gpu_gl(const GpuContext* g) { return g->gl; }
// Null means that the canvas is absent or has no renderer attached, for instance between
// gpu_read_back and gpu_write_back.
GpuContext* gpu_for_canvas(const Canvas* c) { return c ? canvas_gpu(c) : nullptr; }

// Gives the background shader its spots for the next batch. Each spot is two vec4s, eight floats,
// so three spots upload six vec4s. Call it before appending the background quad: the flush that
// draws the batch clears spots_set, and the spots do not carry over to the one after.
void gpu_spots_set(GpuContext* g, const float* spots, u64 count) {
  if (!g->gl->uniform4fv.code || !g->gl->uniform1i.code) return;
  // Uniforms hold for a whole draw, so the quads already queued must be drawn before the spots
  // change.
  gpu_flush(g);
  if (count > GPU_SPOTS) count = GPU_SPOTS;
  const GpuGl& gl = *g->gl;
  gpu_gl_call(gl.use_program, g->program);
  // With a count of zero the array is left alone, and the zero sent to u_nspot below is enough to
  // stop the shader's loop.
  if (count) gpu_gl_call(gl.uniform4fv, g->u_spot, (i32)(2 * count), spots);
  gpu_gl_call(gl.uniform1i, g->u_nspot, (i32)count);
  g->spots_set = 1;
}

// ---------------------------------------------------------------- quads, batching and the flush

GpuQuad* gpu_quad_append(GpuContext* g, u32 kind, double x0, double y0, double x1, double y1, double cx0, double cy0,
                         double cx1, double cy1) {
  // There is no bounds check here. gpu_batch must run before each append, as it flushes a full
  // queue and so guarantees one free slot.
  GpuQuad* q = &g->quads[g->pending++];
  // The slot may hold a quad from an earlier batch. Clearing it turns off the flags and parameters
  // that a caller does not set, such as the gradient flag beside the kind.
  std::memset(q, 0, sizeof *q);
  gpu_quad_vec4(q, GPU_QUAD_BOX, x0, y0, x1, y1);
  gpu_quad_vec4(q, GPU_QUAD_CLIP, cx0, cy0, cx1, cy1);
  q->f[GPU_QUAD_K] = (float)kind;
  return q;
}

// Splits a colour laid out as alpha, red, green, blue from the top byte down into red, green,
// blue, alpha floats of 0 to 255. 0x80FF4000 becomes 255, 64, 0, 128; the shader does the division
// by 255.
void gpu_quad_colour(GpuQuad* q, u64 index, Colour c) {
  gpu_quad_vec4(q, index, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24);
}

void gpu_quad_vec4(GpuQuad* q, u64 index, double a, double b, double c, double d) {
  q->f[index] = (float)a;
  q->f[index + 1] = (float)b;
  q->f[index + 2] = (float)c;
  q->f[index + 3] = (float)d;
}

// Prepares the queue for one more quad. All quads of a draw share target, blending and source, so
// a change in one of them flushes what is queued under the old values before the new ones are
// stored.
void gpu_batch(GpuContext* g, GpuTarget* target, bool blending, u32 source, i32 source_w, i32 source_h) {
  // Source 0 means that the quad reads no source texture. It neither breaks the batch nor replaces
  // the stored source, so plain rectangles can join a batch of textured quads.
  bool source_changes = source != 0 && (source != g->source || source_w != g->source_w || source_h != g->source_h);
  if (g->pending > 0 && (target != g->current || (u8)blending != g->blending || source_changes)) gpu_flush(g);
  g->current = target;
  g->blending = blending ? 1 : 0;
  if (source != 0) {
    g->source = source;
    g->source_w = source_w;
    g->source_h = source_h;
  }
  // Tested last, so that on return at least one slot is free whichever path was taken.
  if (g->pending >= GPU_BATCH) gpu_flush(g);
}

// The viewport goes with the framebuffer, because the vertex shader maps 0..width and 0..height of
// the target onto the whole viewport.
void gpu_bind_target(GpuContext* g, const GpuTarget* t) {
  gpu_gl_call(g->gl->bind_framebuffer, GPU_GL_FRAMEBUFFER, t->framebuffer);
  gpu_gl_call(g->gl->viewport, 0, 0, t->width, t->height);
}

// Draws the queued quads in the order they were appended and empties the queue. It sets the
// program, textures, uniforms and blending it depends on each time, so other code may change those
// bindings between flushes.
void gpu_flush(GpuContext* g) {
  if (g->pending == 0 || !g->current) return;
  const GpuGl& gl = *g->gl;
  // Must precede the draw, since queued quads may sample atlas or stream texels that so far exist
  // only in memory. It also comes before the bindings below, which it is then free to disturb.
  gpu_upload_dirty(g);
  gpu_bind_target(g, g->current);
  gpu_gl_call(gl.use_program, g->program);
  gpu_gl_call(gl.bind_vertex_array, g->vertex_array);
  gpu_gl_call(gl.uniform2f, g->u_size, (float)g->current->width, (float)g->current->height);
  gpu_gl_call(gl.uniform2f, g->u_srcsize, (float)g->source_w, (float)g->source_h);
  gpu_gl_call(gl.active_texture, GPU_GL_TEXTURE0);
  gpu_gl_call(gl.bind_texture, GPU_GL_TEXTURE_2D, g->atlas_texture);
  gpu_gl_call(gl.uniform1i, g->u_atlas, 0);
  gpu_gl_call(gl.active_texture, GPU_GL_TEXTURE0 + 1);
  gpu_gl_call(gl.bind_texture, GPU_GL_TEXTURE_2D, g->stream_texture);
  gpu_gl_call(gl.uniform1i, g->u_stream, 1);
  gpu_gl_call(gl.active_texture, GPU_GL_TEXTURE0 + 2);
  // Unit 2 gets the atlas when no source has been set, so the shader's third sampler still has a
  // real texture bound; quads that read no source are unaffected.
  gpu_gl_call(gl.bind_texture, GPU_GL_TEXTURE_2D, g->source ? g->source : g->atlas_texture);
  gpu_gl_call(gl.uniform1i, g->u_src, 2);
  gpu_gl_call(gl.active_texture, GPU_GL_TEXTURE0);
  if (g->blending) {
    gpu_gl_call(gl.enable, GPU_GL_BLEND);
    // Source factor ONE fits the shader's output, which is already multiplied by its alpha.
    // Half-covered opaque red arrives as (0.5, 0, 0, 0.5) and is added to half of what lies
    // beneath.
    gpu_gl_call(gl.blend_func_separate, GPU_GL_ONE, GPU_GL_ONE_MINUS_SRC_ALPHA, GPU_GL_ONE, GPU_GL_ONE_MINUS_SRC_ALPHA);
  } else {
    gpu_gl_call(gl.disable, GPU_GL_BLEND);
  }
  // Uniforms persist in the program, so without this a batch would inherit the spots of an earlier
  // one.
  if (!g->spots_set) gpu_gl_call(gl.uniform1i, g->u_nspot, 0);
  gpu_gl_call(gl.bind_buffer, GPU_GL_ARRAY_BUFFER, g->quad_buffer);
  // Only the filled part of the array is sent: three quads take 384 bytes.
  gpu_gl_call(gl.buffer_upload, GPU_GL_ARRAY_BUFFER, (const void*)g->quads, g->pending * QUAD_BYTES);
  // Four corners form one triangle strip, repeated once per queued quad; the quad's fields are the
  // per-instance data.
  gpu_gl_call(gl.draw_arrays_instanced, GPU_GL_TRIANGLE_STRIP, 0, 4, (i32)g->pending);
  g->flushes++;
  g->quads_drawn += g->pending;
  g->pending = 0;
  g->spots_set = 0;
}

// Reserves storage without filling it, so the contents are undefined until something is uploaded
// or drawn. The new texture stays bound to unit 0 on return.
u32 gpu_texture_create(GpuContext* g, u32 internal_format, i32 w, i32 h, u32 format) {
  const GpuGl& gl = *g->gl;
  u32 t = gpu_gl_call(gl.gen_texture);
  gpu_gl_call(gl.active_texture, GPU_GL_TEXTURE0);
  gpu_gl_call(gl.bind_texture, GPU_GL_TEXTURE_2D, t);
  gpu_gl_call(gl.tex_image_2d, GPU_GL_TEXTURE_2D, 0, (i32)internal_format, w, h, format, GPU_GL_UNSIGNED_BYTE,
              (const void*)nullptr);
  // The default minifying filter expects mipmaps, and a texture with only level 0 would then be
  // incomplete and could not be sampled properly.
  gpu_gl_call(gl.tex_parameteri, GPU_GL_TEXTURE_2D, GPU_GL_TEXTURE_MIN_FILTER, (i32)GPU_GL_NEAREST);
  gpu_gl_call(gl.tex_parameteri, GPU_GL_TEXTURE_2D, GPU_GL_TEXTURE_MAG_FILTER, (i32)GPU_GL_NEAREST);
  gpu_gl_call(gl.tex_parameteri, GPU_GL_TEXTURE_2D, GPU_GL_TEXTURE_WRAP_S, (i32)GPU_GL_CLAMP_TO_EDGE);
  gpu_gl_call(gl.tex_parameteri, GPU_GL_TEXTURE_2D, GPU_GL_TEXTURE_WRAP_T, (i32)GPU_GL_CLAMP_TO_EDGE);
  return t;
}

// ---------------------------------------------------------------- boxes

double gpu_floor(double v) { return num_floor(v); }

double gpu_ceil(double v) { return num_ceil(v); }

void gpu_clip_box(const Canvas* c, double* box) {
  box[0] = canvas_clip_left(c);
  box[1] = canvas_clip_top(c);
  box[2] = canvas_clip_right(c);
  box[3] = canvas_clip_bottom(c);
}

// Rounds outwards, so that a pixel the shape only partly covers still gets a fragment: 10.3 to
// 20.6 becomes 10 to 21. The shader then scales that pixel by its true coverage. False means that
// nothing is left inside the target.
bool gpu_box_to_target(const GpuTarget* t, double* box) {
  box[0] = gpu_floor(box[0]);
  box[1] = gpu_floor(box[1]);
  box[2] = gpu_ceil(box[2]);
  box[3] = gpu_ceil(box[3]);
  if (box[0] < 0) box[0] = 0;
  if (box[1] < 0) box[1] = 0;
  if (box[2] > t->width) box[2] = t->width;
  if (box[3] > t->height) box[3] = t->height;
  return box[0] < box[2] && box[1] < box[3];
}

// Rounds the clip inwards, the opposite of gpu_box_to_target: a clip of 10.3 to 20.6 leaves pixels
// 11 to 19. It serves the shadow and texture kinds, whose shaders do not scale by partial clip
// coverage and would paint an edge pixel at full strength. The box itself must arrive in whole
// pixels, as it is not rounded here.
bool gpu_clip_to_canvas(const GpuContext* g, double* box) {
  const Canvas* c = g->canvas;
  double cl = gpu_ceil(canvas_clip_left(c)), ct = gpu_ceil(canvas_clip_top(c));
  double cr = gpu_floor(canvas_clip_right(c)), cb = gpu_floor(canvas_clip_bottom(c));
  if (box[0] < cl) box[0] = cl;
  if (box[1] < ct) box[1] = ct;
  if (box[2] > cr) box[2] = cr;
  if (box[3] > cb) box[3] = cb;
  if (box[0] < 0) box[0] = 0;
  if (box[1] < 0) box[1] = 0;
  if (box[2] > g->own.width) box[2] = g->own.width;
  if (box[3] > g->own.height) box[3] = g->own.height;
  return box[1] < box[3] && box[2] > box[0];
}

namespace {

// The box cut by the canvas clip; false when empty.
bool intersect_clip(const double* clip, double* box) {
  if (box[0] < clip[0]) box[0] = clip[0];
  if (box[1] < clip[1]) box[1] = clip[1];
  if (box[2] > clip[2]) box[2] = clip[2];
  if (box[3] > clip[3]) box[3] = clip[3];
  return box[0] < box[2] && box[1] < box[3];
}

}  // namespace

// ---------------------------------------------------------------- drawing

void gpu_fill_rect(GpuContext* g, Colour colour, double x0, double y0, double x1, double y1) {
  // Written as negated comparisons so that a NaN coordinate is rejected along with an empty
  // rectangle.
  if (!(x0 < x1) || !(y0 < y1)) return;
  double clip[4], box[4] = {x0, y0, x1, y1};
  gpu_clip_box(g->canvas, clip);
  // Rejects a hidden rectangle before gpu_batch, which might otherwise flush for nothing.
  if (!intersect_clip(clip, box)) return;
  gpu_batch(g, &g->own, true, 0, 0, 0);
  if (!gpu_box_to_target(&g->own, box)) return;
  GpuQuad* q = gpu_quad_append(g, GPU_KIND_RECT, box[0], box[1], box[2], box[3], clip[0], clip[1], clip[2], clip[3]);
  gpu_quad_colour(q, GPU_QUAD_C0, colour);
  // The unrounded edges go along for the coverage. With x0 = 10.25 the box starts at pixel 10, and
  // the shader gives that pixel a horizontal coverage of 0.75.
  gpu_quad_vec4(q, GPU_QUAD_G, x0, y0, x1, y1);
}

void gpu_rrect(GpuContext* g, Colour c0, Colour c1, bool gradient, double x, double y, double w, double h, double radius,
               double stroke, double dx, double dy) {
  if (!(w > 0) || !(h > 0)) return;
  // One pixel is added on each side, because an antialiased edge can leave some coverage in a
  // pixel whose centre lies just outside the shape.
  double clip[4], box[4] = {x - 1, y - 1, x + w + 1, y + h + 1};
  gpu_clip_box(g->canvas, clip);
  if (!intersect_clip(clip, box)) return;
  gpu_batch(g, &g->own, true, 0, 0, 0);
  if (!gpu_box_to_target(&g->own, box)) return;
  GpuQuad* q = gpu_quad_append(g, GPU_KIND_RRECT, box[0], box[1], box[2], box[3], clip[0], clip[1], clip[2], clip[3]);
  gpu_quad_colour(q, GPU_QUAD_C0, c0);
  gpu_quad_colour(q, GPU_QUAD_C1, c1);
  gpu_quad_vec4(q, GPU_QUAD_G, x, y, w, h);
  // A stroke of zero or less fills the shape; a positive one leaves a ring of that width, provided
  // the inner box is not empty. dx and dy give the gradient's direction and are read only when the
  // flag below is set.
  gpu_quad_vec4(q, GPU_QUAD_P, radius, stroke, dx, dy);
  if (gradient) q->f[GPU_QUAD_K + 1] = 1;
}

void gpu_shadow(GpuContext* g, Colour colour, double x, double y, double w, double h, double radius, double lift,
                double blur) {
  // The blur must be positive, since the shader divides by 1.5 times its value.
  if (!(w > 0) || !(h > 0) || !(blur > 0)) return;
  double half = (w < h ? w : h) / 2;
  // A radius above half the shorter side would make the half sizes of the shader's inner box
  // negative. For an 80 by 40 box, a radius of 30 becomes 20.
  double r = radius < half ? radius : half;
  // The shadow fades to nothing at a distance of blur, so the box reaches that far at the sides
  // and below. It starts at the middle of the shape, leaving the upper half without shadow. For y
  // = 100, h = 40, lift = 4 and blur = 10 the rows are 120 to 153.
  double box[4] = {gpu_floor(x - blur), gpu_floor(y + h / 2), gpu_ceil(x + w + blur), gpu_ceil(y + lift + h + blur)};
  if (!gpu_clip_to_canvas(g, box)) return;
  gpu_batch(g, &g->own, true, 0, 0, 0);
  // The box is also passed as the clip, because it has already been cut to whole pixels inside the
  // canvas clip.
  GpuQuad* q = gpu_quad_append(g, GPU_KIND_SHADOW, box[0], box[1], box[2], box[3], box[0], box[1], box[2], box[3]);
  gpu_quad_colour(q, GPU_QUAD_C0, colour);
  gpu_quad_vec4(q, GPU_QUAD_G, x, y, w, h);
  gpu_quad_vec4(q, GPU_QUAD_P, r, lift, blur, 0);
}

// Queues a coverage mask from the atlas or the stream, painted in one colour or in a vertical
// gradient from top to bottom. x and y should be whole numbers, so that pixels and texels line up
// one to one.
void gpu_coverage_quad(GpuContext* g, bool from_stream, Colour colour, bool gradient, Colour colour1, i64 tx, i64 ty,
                       double x, double y, double w, double h, double top, double bottom) {
  double clip[4], box[4] = {x, y, x + w, y + h};
  gpu_clip_box(g->canvas, clip);
  if (!intersect_clip(clip, box)) return;
  gpu_batch(g, &g->own, true, 0, 0, 0);
  if (!gpu_box_to_target(&g->own, box)) return;
  GpuQuad* q = gpu_quad_append(g, GPU_KIND_COVERAGE, box[0], box[1], box[2], box[3], clip[0], clip[1], clip[2], clip[3]);
  gpu_quad_colour(q, GPU_QUAD_C0, colour);
  // Both origins are stored, and the shader reads texel t + pixel - origin. Clipping the box
  // therefore does not shift the mask: with tx = 64 and x = 10, a quad cut at pixel 13 starts at
  // texel 67.
  gpu_quad_vec4(q, GPU_QUAD_T, (double)tx, (double)ty, x, y);
  q->f[GPU_QUAD_K + 1] = from_stream ? 1 : 0;
  if (gradient) {
    gpu_quad_colour(q, GPU_QUAD_C1, colour1);
    q->f[GPU_QUAD_K + 2] = 1;
    gpu_quad_vec4(q, GPU_QUAD_P, top, bottom, 0, 0);
  }
}

// Copies the used box of a raster into the stream as one byte per cell, then queues a quad that
// reads it. An empty raster, one larger than the stream, or one that gets no space draws nothing.
void gpu_fill_raster(GpuContext* g, const Raster* raster, i64 x, i64 y, Colour colour) {
  u64 aw, ah;
  raster_box_size(raster, &aw, &ah);
  if (aw == 0 || ah == 0) return;
  u64 left = raster_left(raster), top = raster_top(raster);
  i32 sx, sy;
  if (aw > (u64)GPU_STREAM_WIDTH || ah > (u64)GPU_STREAM_HEIGHT) return;
  if (!gpu_stream_alloc(g, (i32)aw, (i32)ah, &sx, &sy)) return;
  for (u64 j = 0; j < ah; j++) {
    const double* cells = raster_row(raster, top + j);
    raster_row_octets(cells + left, aw, g->stream_pixels + (u64)(sy + (i32)j) * GPU_STREAM_WIDTH + (u64)sx);
  }
  // Marks the rows as changed, so that the next flush uploads them before it draws the quad queued
  // below.
  gpu_stream_mark_rows(g, sy, sy + (i32)ah);
  // The raster's own left and top are added back, because only its used box was copied and x, y
  // refer to the raster's origin.
  gpu_coverage_quad(g, true, colour, false, 0, sx, sy, (double)(x + (i64)left), (double)(y + (i64)top), (double)aw,
                    (double)ah, 0, 0);
}

// Uploads the given box of a premultiplied, four-byte-per-pixel layer and blends it onto the
// target at the same coordinates. The layer's origin is the target's origin, so the quad needs no
// texel offset.
void gpu_layer_composite(GpuContext* g, const u8* pixels, u64 stride, u64 w, u64 h, i64 x0, i64 y0, i64 x1, i64 y1) {
  if (x0 >= x1 || y0 >= y1) return;
  // The box lies inside the layer.
  x0 = clampi(x0, 0, (i64)w);
  x1 = clampi(x1, 0, (i64)w);
  y0 = clampi(y0, 0, (i64)h);
  y1 = clampi(y1, 0, (i64)h);
  if (x0 >= x1 || y0 >= y1) return;
  const GpuGl& gl = *g->gl;
  // Draws what is queued before the shared layer texture is replaced or rewritten.
  gpu_flush(g);
  // The texture is reused while it is large enough both ways; otherwise a new one gets exactly the
  // layer's size. After 800 by 600, a layer of 400 by 700 makes it 400 by 700.
  if (g->layer_texture == 0 || g->layer_w < (i32)w || g->layer_h < (i32)h) {
    if (g->layer_texture) gpu_gl_call(gl.delete_texture, g->layer_texture);
    g->layer_texture = gpu_texture_create(g, GPU_GL_RGBA8, (i32)w, (i32)h, GPU_GL_RGBA);
    g->layer_w = (i32)w;
    g->layer_h = (i32)h;
  }
  gpu_gl_call(gl.active_texture, GPU_GL_TEXTURE0);
  gpu_gl_call(gl.bind_texture, GPU_GL_TEXTURE_2D, g->layer_texture);
  // The stride is passed as a row length in pixels, so it must be a multiple of 4. The source
  // pointer is moved to the box's first pixel, and rows go in top first, which is why the quad
  // leaves the shader's flip flag at zero.
  gpu_gl_call(gl.tex_sub_image, GPU_GL_TEXTURE_2D, (i32)x0, (i32)y0, (i32)(x1 - x0), (i32)(y1 - y0), GPU_GL_RGBA,
              GPU_GL_UNSIGNED_BYTE, (i32)(stride / 4), (const void*)(pixels + (u64)y0 * stride + (u64)x0 * 4));
  g->uploads++;
  double box[4] = {(double)x0, (double)y0, (double)x1, (double)y1};
  if (!gpu_clip_to_canvas(g, box)) return;
  gpu_batch(g, &g->own, true, g->layer_texture, g->layer_w, g->layer_h);
  GpuQuad* q = gpu_quad_append(g, GPU_KIND_TEXTURE, box[0], box[1], box[2], box[3], box[0], box[1], box[2], box[3]);
  // Only the alpha of this colour counts for a texture quad: 255 keeps the layer at full strength.
  gpu_quad_colour(q, GPU_QUAD_C0, 0xFF000000u);
  // Drawn at once, so no queued quad depends on the layer texture after this returns.
  gpu_flush(g);
}

// ---------------------------------------------------------------- read-back and write-back

namespace {

// The box within the canvas and the own target; false when empty.
bool target_box(const GpuContext* g, const Canvas* c, i64* x0, i64* y0, i64* x1, i64* y1) {
  // The canvas and the target may differ in size; the smaller of each pair bounds the box, so
  // neither side is read or written out of range.
  i64 W = (i64)canvas_width(c), H = (i64)canvas_height(c);
  if (W > g->own.width) W = g->own.width;
  if (H > g->own.height) H = g->own.height;
  *x0 = clampi(*x0, 0, W);
  *x1 = clampi(*x1, 0, W);
  *y0 = clampi(*y0, 0, H);
  *y1 = clampi(*y1, 0, H);
  return *x0 < *x1 && *y0 < *y1;
}

}  // namespace

// Brings target pixels into the canvas's memory and detaches the canvas from the renderer, the
// counterpart of gpu_write_back. A box that is empty as given only flushes, and leaves the canvas
// attached.
void gpu_read_back(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1) {
  gpu_flush(g);
  if (x1 - x0 <= 0 || y1 - y0 <= 0) return;
  if (target_box(g, c, &x0, &y0, &x1, &y1) && canvas_pixels(c)) {
    u64 w = (u64)(x1 - x0), h = (u64)(y1 - y0);
    u8* buf = (u8*)mem_alloc_pages(w * h * 4);
    if (buf) {
      const GpuGl& gl = *g->gl;
      gpu_gl_call(gl.bind_framebuffer, GPU_GL_FRAMEBUFFER, g->own.framebuffer);
      // The lower edge of the box becomes the first row read. In a target 600 high, rows 100 to
      // 149 are read from GL row 450 upwards, and the first row in the buffer is canvas row 149.
      gpu_gl_call(gl.read_pixels, (i32)x0, (i32)(g->own.height - y1), (i32)w, (i32)h, GPU_GL_RGBA,
                  GPU_GL_UNSIGNED_BYTE, (void*)buf);
      u64 stride = canvas_width(c) * 4;
      // GL rows count from the bottom.
      for (u64 i = 0; i < h; i++)
        std::memcpy(canvas_pixels(c) + ((u64)y0 + i) * stride + (u64)x0 * 4, buf + (h - 1 - i) * w * 4, w * 4);
      mem_free_pages(buf, w * h * 4);
      g->read_backs++;
      g->current = nullptr;
    }
  }
  // From here canvas_gpu(c) is null, until gpu_write_back attaches the context again.
  canvas_set_gpu(c, nullptr);
}

// Attaches the canvas again, even for an empty box, and copies the box from the canvas's memory
// into the target's texture.
void gpu_write_back(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1) {
  canvas_set_gpu(c, g);
  if (x0 >= x1 || y0 >= y1) return;
  // Quads queued earlier must land before the upload, or they would later paint over the pixels
  // written here.
  gpu_flush(g);
  if (!target_box(g, c, &x0, &y0, &x1, &y1) || !canvas_pixels(c)) return;
  const GpuGl& gl = *g->gl;
  gpu_gl_call(gl.active_texture, GPU_GL_TEXTURE0);
  gpu_gl_call(gl.bind_texture, GPU_GL_TEXTURE_2D, g->own.texture);
  u64 stride = canvas_width(c) * 4;
  // Goes row by row because the order is reversed: canvas row 0 goes to texture row 599 of a
  // target 600 high, and a single upload cannot flip rows.
  for (i64 y = y0; y < y1; y++)
    gpu_gl_call(gl.tex_sub_image, GPU_GL_TEXTURE_2D, (i32)x0, (i32)(g->own.height - y - 1), (i32)(x1 - x0), 1,
                GPU_GL_RGBA, GPU_GL_UNSIGNED_BYTE, (i32)(x1 - x0),
                (const void*)(canvas_pixels(c) + (u64)y * stride + (u64)x0 * 4));
  g->uploads++;
}
