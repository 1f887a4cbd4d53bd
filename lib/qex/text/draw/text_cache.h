// The faster ways of drawing a plain run (logical order; no shadow, outline
// or gradient): the run cache keeps the finished coverage of whole runs by
// text, style and sub-pixel position, and the glyph-mask path composes a run
// from per-glyph masks kept by size, weight, slant and sub-pixel phase. The
// caches themselves (storage, hashing, eviction, budgets) are the render
// caches'. The GPU form of the run drawer sits here too; no code of this
// program attaches a renderer to a canvas, so it never runs.
//
// Each operation answers 1 when it drew the run and 0 when it declined; a
// declining operation has composited nothing, and the run goes on to the
// next way of drawing. (bx, by, bw, bh) is the run box the run drawer
// computed.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/font/font_face.h"
#include "lib/qex/text/layout/text_style.h"

struct GpuContext;
struct Raster;
struct RunCacheKey;

// Glyph slot table: one run's mask entries and their whole-pixel x.
constexpr u64 TEXT_GLYPH_SLOTS = 256;
constexpr u64 TEXT_MASK_MAX_BYTES = 256;   // longer runs are not composed from masks
constexpr double TEXT_MASK_MAX_SIZE = 96;  // nor are larger or smaller sizes
constexpr double TEXT_MASK_MIN_SIZE = 1;
constexpr u64 TEXT_PHASES_X = 8;  // eighths of a pixel
constexpr u64 TEXT_PHASES_Y = 4;  // quarters of a pixel
// First word of a run key: runs composed the usual way, and runs at the
// canvas's edge, rendered at their exact pen position as the general path
// renders them (the two kinds never stand in for each other).
constexpr u64 TEXT_RUN_KEY_PLAIN = 1;
constexpr u64 TEXT_RUN_KEY_EDGE = 2;

// Step of the run drawer for a plain run: the run cache when it is on, else
// the glyph-mask path with the clip flag set; 1 when one of them drew it.
// A run whose box grown by the size leaves the canvas is rendered once as the
// general path would render it and composited from the run cache after that.
u64 text_draw_plain_cached(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                           double x, double y, double bx, double by, double bw, double bh);
u64 text_draw_cached_run(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                         double x, double y, double bx, double by, double bw, double bh);
// Finds or renders the masks of a run's glyphs into the slot table; the
// number of glyphs (0 declined). Writes the whole-pixel baseline used.
u64 text_glyph_masks(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, double* out_y, double x,
                     double y);
// With a run key the composed raster is also stored in the run cache.
u64 text_draw_from_masks(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                         bool clip, double x, double y, double bx, double by, double bw, double bh,
                         const RunCacheKey* key);

// The GPU form of text_draw_run.
void gpu_text_draw_run(GpuContext* gpu, DrawContext* ctx, const TextStyle* style, Colour colour, const char* text,
                       u64 length, double x, double y, double w, double bx, double by, double bw, double bh,
                       u64 visual);
// Queues a run's glyphs.
void gpu_text_run(GpuContext* gpu, DrawContext* ctx, const TextStyle* style, u64 visual, const char* text, u64 length,
                  double x, double y, double dx, double dy, double top, double bottom, Colour colour, bool gradient,
                  Colour colour1);
void gpu_text_glyph(GpuContext* gpu, DrawContext* ctx, const TextStyle* style, const FontFace* face, u32 glyph,
                    Colour colour, double x, double y, double scale, double top, double bottom, bool gradient,
                    Colour colour1);

// Hand-over to the renderer's glyph atlas. The key is eight words: 1, the
// font, the glyph id, the size's bits, weight | italic << 16 | gamma level
// << 32, and the quarter-pixel phase qy << 8 | qx. Without a renderer
// nothing is found, nothing is stored and nothing is queued.
constexpr u64 TEXT_GPU_KEY_WORDS = 8;
const void* text_gpu_atlas_find(GpuContext* gpu, const u64* key);
// The finished raster with its origin (rx, ry), placed relative to the
// whole-pixel pen (px, py); null when it cannot be stored.
const void* text_gpu_atlas_insert(GpuContext* gpu, const u64* key, const Raster* raster, double rx, double ry, i64 px,
                                  i64 py);
void text_gpu_draw_glyph(GpuContext* gpu, const void* entry, i64 x, i64 y, Colour colour, bool gradient, double top,
                         double bottom, Colour colour1);
