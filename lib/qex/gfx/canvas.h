// The software render target: 32-bit pixels with premultiplied alpha, a
// stack of clip rectangles with fractional edges, a blend mode and an
// optional GPU renderer.
//
// Pixel memory holds the bytes R, G, B, A of a colour 0xAARRGGBB (red from
// bits 16-23 first), premultiplied; rows have no padding. Read as a
// little-endian word a pixel is A<<24 | B<<16 | G<<8 | R. Pixel buffers must
// be 4-byte aligned.
//
// Every pixel the toolkit paints passes through canvas_blend_px (a straight
// colour with a coverage), canvas_fill_rect or canvas_fill_raster.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"

constexpr u64 CANVAS_CLIP_LEVELS = 16;  // level 0 is the whole canvas
constexpr double CANVAS_FULL = 0.999999;  // coverage at or above counts as full

enum CanvasBlendMode : u32 {
  CANVAS_BLEND_NORMAL = 0,
  CANVAS_BLEND_MULTIPLY = 1,
  CANVAS_BLEND_SCREEN = 2,
  CANVAS_BLEND_OVERLAY = 3,
  CANVAS_BLEND_DARKEN = 4,
  CANVAS_BLEND_LIGHTEN = 5,
  CANVAS_BLEND_DIFFERENCE = 6,
  CANVAS_BLEND_EXCLUSION = 7,
};

struct GpuContext;
struct Raster;

struct Canvas {
  u8* pixels;      // owned after canvas_create, borrowed after canvas_bind_pixels
  u64 width;
  u64 height;
  u64 size;        // width * height * 4
  u64 valid;       // 1 when there are pixels to draw on
  u64 clip_depth;  // current level, 0..15
  u64 clip_refused;  // pushes refused on a full stack whose pops are still to come
  double clip_x0[CANVAS_CLIP_LEVELS];
  double clip_y0[CANVAS_CLIP_LEVELS];
  double clip_x1[CANVAS_CLIP_LEVELS];  // exclusive
  double clip_y1[CANVAS_CLIP_LEVELS];  // exclusive
  u8* clip_mask[CANVAS_CLIP_LEVELS];   // width * height bytes, or null
  u32 blend_mode;
  GpuContext* gpu;  // null: the CPU draws
};

// Set-up.
void canvas_init(Canvas* c);
// 1 when zeroed pixels were obtained, else 0 (and the canvas is invalid).
u64 canvas_create(Canvas* c, u64 w, u64 h);
void canvas_bind_pixels(Canvas* c, void* pixels, u64 w, u64 h);
// Only for canvases made by canvas_create.
void canvas_free(Canvas* c);
u64 canvas_valid(const Canvas* c);
u64 canvas_width(const Canvas* c);
u64 canvas_height(const Canvas* c);
u8* canvas_pixels(const Canvas* c);
void canvas_set_gpu(Canvas* c, GpuContext* gpu);
GpuContext* canvas_gpu(const Canvas* c);
// Draws skipped because a GPU renderer was attached, process-wide.
u64 canvas_gpu_skipped();

// Clip stack.
double canvas_clip_left(const Canvas* c);
double canvas_clip_top(const Canvas* c);
double canvas_clip_right(const Canvas* c);
double canvas_clip_bottom(const Canvas* c);
// Pushes the intersection of the current level with the rectangle; 0 when
// all 16 levels are in use. A pop matching a refused push is absorbed, so a
// caller that pairs every push with a pop keeps its parent's clip.
u64 canvas_push_clip(Canvas* c, double x0, double y0, double x1, double y1);
void canvas_pop_clip(Canvas* c);
// How much of pixel (x, y) the current level lets through, 0..1.
double canvas_clip_coverage(const Canvas* c, u64 x, u64 y);
// Length of the overlap of [a, b) and [lo, hi); 0 when they do not overlap.
double canvas_overlap(double a, double b, double lo, double hi);
// 0 for x <= 0, else trunc(x) (floor) or trunc(x + 0.9999999) (ceil), at most n.
u64 canvas_floor_index(double x, u64 n);
u64 canvas_ceil_index(double x, u64 n);

// Compositing. The first three test neither bounds nor clip.
void canvas_blend_px(const Canvas* c, u8* pixel, Colour colour, double coverage);
void canvas_blend_at(const Canvas* c, u64 x, u64 y, Colour colour, double coverage);
void canvas_blend_masked(const Canvas* c, u64 x, u64 y, Colour colour, double coverage);
// Bounds, clip and mask tested; x and y are taken unsigned (-1 is outside).
void canvas_plot(const Canvas* c, u64 x, u64 y, Colour colour, double coverage);
// Right and bottom edges exclusive; fractional edges blend partly.
void canvas_fill_rect(const Canvas* c, Colour colour, double x0, double y0, double x1, double y1);
// A finished raster whose cell (i, j) lands on pixel (x + i, y + j).
void canvas_fill_raster(const Canvas* c, const Raster* raster, i64 x, i64 y, Colour colour);
// The same pixels as raster_finish then canvas_fill_raster, for a raster
// whose edges are all added: each row is finished as it is composited, the
// declared copy rows share one run list and the gap columns (Raster) are
// filled at their one coverage without their cells. Leaves the raster empty.
void canvas_fill_raster_finishing(const Canvas* c, Raster* raster, i64 x, i64 y, Colour colour);
