// The GPU renderer: with a GpuContext attached to a canvas (canvas_set_gpu),
// the draw calls that have a GPU form become instanced quads of 128 bytes,
// gathered into batches of at most 4096 and drawn with one instanced call of
// the quad program, whose fragment stage picks a rule by the quad's kind
// (gpu_shaders.h). Coverage masks (glyphs, and shapes rasterised on the
// processor) come from an 8-bit glyph atlas and a stream texture, each with a
// copy in memory whose dirty part is uploaded before a draw. Operations with
// no GPU form read the target back into the canvas, draw on the processor and
// upload the box again.
//
// The renderer calls GL only through its entry table (gpu_gl.h). Creating
// one (compiling the shaders, making the buffers, textures and framebuffer
// and filling the table) is left to its creator; the program creates none,
// so every canvas keeps a null renderer and the processor draws.
//
// Index: limits; records; set-up; drawing hooks; glyph atlas and stream;
// internals.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/gpu/gpu_gl.h"

struct Canvas;
struct Raster;

// ---------------------------------------------------------------- limits

constexpr u64 GPU_BATCH = 4096;        // quads drawn by one instanced call at most
constexpr u64 GPU_QUAD_FLOATS = 32;
constexpr i32 GPU_ATLAS_SIZE = 2048;   // the glyph atlas is square, one byte a texel
constexpr i32 GPU_STREAM_WIDTH = 2048;
constexpr i32 GPU_STREAM_HEIGHT = 1024;
constexpr u64 GPU_ATLAS_SLOTS = 16384;  // open-addressed key table
constexpr u64 GPU_ATLAS_PROBES = 64;    // slots a lookup looks at
constexpr u64 GPU_ATLAS_MAX_KEYS = 8192;  // more empties the atlas at the next insert
constexpr u64 GPU_GLYPH_KEY_WORDS = 8;
constexpr u64 GPU_SPOTS = 4;            // background spots of quad kind 6

// Quad kinds (the fragment rules).
enum GpuKind : u32 {
  GPU_KIND_RECT = 0,        // solid rectangle with fractional edges
  GPU_KIND_COVERAGE = 1,    // coverage mask from the atlas or the stream
  GPU_KIND_RRECT_OCTET = 2, // rounded rectangle, vertical gradient, octet alpha
  GPU_KIND_SHADOW = 3,
  GPU_KIND_EDGE_FADE = 4,
  GPU_KIND_FLAT = 5,
  GPU_KIND_BACKGROUND = 6,  // vertical gradient with spots, dithered, opaque
  GPU_KIND_TEXTURE = 7,
  GPU_KIND_RRECT = 8,       // rounded rectangle fill or ring, optional linear gradient
  GPU_KIND_UPSCALE = 9,     // frost: upscale by integer lerp
  GPU_KIND_HALVE = 10,      // frost: mean of 2 x 2 samples per block
  GPU_KIND_BLUR_H = 11,     // box pass, rounded division, horizontal
  GPU_KIND_BLUR_V = 12,
  GPU_KIND_BOX2_H = 13,     // box pass in 16.16 fixed point, horizontal
  GPU_KIND_BOX2_V = 14,
  GPU_KIND_TINT = 15,       // frost: tint
  GPU_KIND_PHOTO = 16,
};

// ---------------------------------------------------------------- records

struct GpuTarget {
  u32 framebuffer;
  u32 texture;  // its colour texture; row 0 is the canvas's last row
  i32 width;
  i32 height;
};

// One instance, read as eight vec4 attributes at locations 1..8: the box
// rasterised (x0, y0, x1, y1), colour 0 and colour 1 (R, G, B, A as
// 0..255), the shape's geometry and parameters, the texture placement
// (source texel x, y and the pixel x, y it maps to), the clip rectangle and
// (kind, a flag, a flag, 0).
struct GpuQuad {
  float f[GPU_QUAD_FLOATS];
};
constexpr u64 GPU_QUAD_BOX = 0, GPU_QUAD_C0 = 4, GPU_QUAD_C1 = 8, GPU_QUAD_G = 12, GPU_QUAD_P = 16, GPU_QUAD_T = 20,
              GPU_QUAD_CLIP = 24, GPU_QUAD_K = 28;

// The key of a glyph mask: 1 (a used slot has a non-zero first word), the
// font, the glyph id, the bits of the size, weight | italic << 16 | gamma
// level << 32, the quarter-pixel phase qy << 8 | qx, 0, 0.
struct GpuGlyphKey {
  u64 word[GPU_GLYPH_KEY_WORDS];
};

// One slot of the key table: the key, the place in the atlas, the size and
// the mask's offset from the whole-pixel pen position.
struct GpuAtlasEntry {
  u64 key[GPU_GLYPH_KEY_WORDS];
  i64 x, y, w, h;
  i64 x_offset, y_offset;
};

// What the creator made and hands over.
struct GpuSetup {
  const GpuGl* gl;
  u32 program;
  i32 u_size, u_srcsize, u_atlas, u_stream, u_src, u_nspot, u_spot;
  u32 vertex_array;  // the corner strip at location 0, the quad attributes at 1..8
  u32 quad_buffer;   // room for GPU_BATCH quads
  u32 atlas_texture;   // GPU_ATLAS_SIZE square, GL_R8
  u32 stream_texture;  // GPU_STREAM_WIDTH x GPU_STREAM_HEIGHT, GL_R8
  GpuTarget own;       // mirrors the canvas, GL_RGBA8
};

struct GpuContext {
  const GpuGl* gl;
  u32 program;
  i32 u_size, u_srcsize, u_atlas, u_stream, u_src, u_nspot, u_spot;
  u32 vertex_array;
  u32 quad_buffer;
  GpuQuad* quads;  // room for GPU_BATCH
  u64 pending;
  GpuTarget* current;  // target of the pending batch, or null
  u8 blending;         // premultiplied over
  u32 source;          // texture read through u_src; 0 none set
  i32 source_w, source_h;
  u8 spots_set;        // u_nspot was set for this batch
  GpuTarget own;
  Canvas* canvas;

  u32 atlas_texture;
  u8* atlas_pixels;  // GPU_ATLAS_SIZE rows of GPU_ATLAS_SIZE bytes
  i32 atlas_shelf_x, atlas_shelf_y, atlas_shelf_h;
  i32 atlas_dirty_x0, atlas_dirty_y0, atlas_dirty_x1, atlas_dirty_y1;  // empty: (2048, 2048, 0, 0)
  GpuAtlasEntry* atlas_keys;  // GPU_ATLAS_SLOTS
  u64 atlas_count;

  u32 stream_texture;
  u8* stream_pixels;  // GPU_STREAM_HEIGHT rows of GPU_STREAM_WIDTH bytes
  i32 stream_shelf_x, stream_shelf_y, stream_shelf_h;
  i32 stream_dirty_from, stream_dirty_to;  // empty: (1024, 0)

  u32 layer_texture;  // 0 none yet
  i32 layer_w, layer_h;

  u64 flushes, quads_drawn, uploads, read_backs;
};

// ---------------------------------------------------------------- set-up

// Takes the quad array, the atlas and stream copies and the key table from
// the page allocator, installs the renderer's drawing hooks in the graphics
// core and attaches the renderer to the canvas. False without memory (the
// context is then empty and nothing is attached).
bool gpu_context_init(GpuContext* g, const GpuSetup* setup, Canvas* canvas);
// Detaches the renderer and gives its memory back; the GL objects stay the
// creator's.
void gpu_context_release(GpuContext* g);
Canvas* gpu_canvas(const GpuContext* g);
const GpuGl* gpu_gl(const GpuContext* g);
// Sets the background spots of quad kind 6 for the next draw: up to four of
// two vec4 each (centre x, y, inverse squared radii; weight, colour). Flushes
// first. Nothing without the uniform entry.
void gpu_spots_set(GpuContext* g, const float* spots, u64 count);

// ---------------------------------------------------------------- drawing hooks

// The canvas's renderer (canvas_gpu), null for processor drawing.
GpuContext* gpu_for_canvas(const Canvas* c);
// A solid rectangle with fractional edges (kind 0).
void gpu_fill_rect(GpuContext* g, Colour colour, double x0, double y0, double x1, double y1);
// Filled (stroke <= 0) or a ring of width stroke, one colour or a linear
// gradient along (dx, dy) (kind 8).
void gpu_rrect(GpuContext* g, Colour c0, Colour c1, bool gradient, double x, double y, double w, double h, double radius,
               double stroke, double dx, double dy);
// The touched area of a finished raster placed at (x, y), from the stream (kind 1).
void gpu_fill_raster(GpuContext* g, const Raster* raster, i64 x, i64 y, Colour colour);
// The soft shadow of effect_shadow (kind 3).
void gpu_shadow(GpuContext* g, Colour colour, double x, double y, double w, double h, double radius, double lift,
                double blur);
// A group layer's box composited over the target (kind 7).
void gpu_layer_composite(GpuContext* g, const u8* pixels, u64 stride, u64 w, u64 h, i64 x0, i64 y0, i64 x1, i64 y1);
// Flushes, copies the box of the own target into the canvas pixels and
// detaches the renderer, so that the processor draws next. An empty box only
// flushes.
void gpu_read_back(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1);
// Attaches the renderer again and uploads the box of the canvas pixels.
void gpu_write_back(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1);

// ---------------------------------------------------------------- glyph atlas and stream

void gpu_glyph_key_clear(GpuGlyphKey* key);
// FNV-1a over the eight whole words.
u64 gpu_glyph_key_hash(const GpuGlyphKey* key);
const GpuAtlasEntry* gpu_atlas_find(const GpuContext* g, const GpuGlyphKey* key);
// Stores the touched area of a finished raster whose origin lies at (rx, ry),
// relative to the whole-pixel pen (px, py); null when it cannot be placed. An
// insert may flush and empty the atlas, which ends every entry found before.
const GpuAtlasEntry* gpu_atlas_insert(GpuContext* g, const GpuGlyphKey* key, const Raster* raster, i64 rx, i64 ry,
                                      i64 px, i64 py);
// Queues the entry's mask at the pen (x, y).
void gpu_draw_glyph(GpuContext* g, const GpuAtlasEntry* e, i64 x, i64 y, Colour colour, bool gradient, double top,
                    double bottom, Colour colour1);
// 0 atlas x, 1 atlas y, 2 width, 3 height, 4 x offset, 5 y offset.
i64 gpu_atlas_entry_field(const GpuAtlasEntry* e, u64 i);
bool gpu_atlas_alloc(GpuContext* g, i32 w, i32 h, i32* x, i32* y);
void gpu_atlas_reset(GpuContext* g);
bool gpu_stream_alloc(GpuContext* g, i32 w, i32 h, i32* x, i32* y);
void gpu_stream_mark_rows(GpuContext* g, i32 from, i32 to);
void gpu_upload_dirty(GpuContext* g);

// ---------------------------------------------------------------- internals

// A new pending quad: box and clip written, every other float 0 but the kind.
GpuQuad* gpu_quad_append(GpuContext* g, u32 kind, double x0, double y0, double x1, double y1, double cx0, double cy0,
                         double cx1, double cy1);
void gpu_quad_colour(GpuQuad* q, u64 index, Colour colour);
void gpu_quad_vec4(GpuQuad* q, u64 index, double a, double b, double c, double d);
// Flushes when the batch's target, blending or source texture changes, and
// at GPU_BATCH pending quads; a source of 0 keeps the current one.
void gpu_batch(GpuContext* g, GpuTarget* target, bool blending, u32 source, i32 source_w, i32 source_h);
void gpu_flush(GpuContext* g);
void gpu_bind_target(GpuContext* g, const GpuTarget* t);
u32 gpu_texture_create(GpuContext* g, u32 internal_format, i32 w, i32 h, u32 format);
// The canvas's clip rectangle (x0, y0, x1, y1).
void gpu_clip_box(const Canvas* c, double* box);
// To whole pixels of the target: false when empty.
bool gpu_box_to_target(const GpuTarget* t, double* box);
// Narrowed to the whole pixels inside the clip and the own target.
bool gpu_clip_to_canvas(const GpuContext* g, double* box);
double gpu_floor(double v);
double gpu_ceil(double v);
// Queues a coverage mask: the w x h block at texel (tx, ty) of the stream or
// the atlas drawn at (x, y), in one colour or a vertical gradient to colour1
// between rows top and bottom.
void gpu_coverage_quad(GpuContext* g, bool from_stream, Colour colour, bool gradient, Colour colour1, i64 tx, i64 ty,
                       double x, double y, double w, double h, double top, double bottom);
