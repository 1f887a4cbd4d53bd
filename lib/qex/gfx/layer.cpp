/*
 * Redirects drawing into an offscreen canvas and later blends that canvas into the former target
 * with one opacity. layer_begin pushes a level, clears its box and swaps the canvas into the draw
 * context; layer_end pops the level, swaps the parent back, fades the box and composites it. Both
 * work on one shared stack, so layers must end in the reverse order of their begins. The canvases
 * stay allocated between layers and are replaced only when the target's size changes.
 */
#include "lib/qex/gfx/layer.h"

#include <cstring>

#include "lib/base/mem.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/gpu_hooks.h"
#include "lib/qex/gfx/numeric.h"
#include "lib/qex/gfx/pixel_lanes.h"

namespace {

// depth may exceed LAYER_LEVELS after failed begins, so a level must be checked before it indexes
// the arrays. Bounds are half-open: x1 and y1 lie just outside the box.
struct LayerStack {
  u64 depth;
  u32 failed[LAYER_LEVELS];     // 1 until layer_begin completed for the level
  i64 bounds[LAYER_LEVELS][4];  // x0, y0, x1, y1
  Canvas* parent[LAYER_LEVELS];
  Canvas* canvases;             // block of LAYER_LEVELS, made at first use
  u64 failures;
};

LayerStack g_stack;

bool fail() {
  g_stack.failures++;
  return false;
}

// Every byte of the pixels in the box times alpha / 255, rounded.
void layer_fade(Canvas* c, const i64* b, u32 alpha) {
  u32* pixels = (u32*)canvas_pixels(c);
  u64 W = canvas_width(c);
  for (i64 y = b[1]; y < b[3]; y++) {
    u32* row = pixels + (u64)y * W;
    for (i64 x = b[0]; x < b[2]; x++) {
      u32 p = row[x];
      // Scaling colour and alpha alike keeps the pixel premultiplied. Zero pixels would stay zero,
      // so they are skipped.
      if (p) row[x] = lanes_pack(lanes_div255(lanes_spread(p) * alpha));
    }
  }
}

// Premultiplied source-over of the layer's box into the parent, inside the
// parent's clip rectangle (edges rounded to whole pixels).
void layer_composite(const Canvas* layer, Canvas* parent, const i64* b) {
  i64 PW = (i64)canvas_width(parent), PH = (i64)canvas_height(parent);
  // A clip edge at 10.4 becomes 10 and one at 10.5 becomes 11.
  i64 left = layer_clamp(num_trunc(canvas_clip_left(parent) + 0.5), 0, PW);
  i64 right = layer_clamp(num_trunc(canvas_clip_right(parent) + 0.5), 0, PW);
  i64 top = layer_clamp(num_trunc(canvas_clip_top(parent) + 0.5), 0, PH);
  i64 bottom = layer_clamp(num_trunc(canvas_clip_bottom(parent) + 0.5), 0, PH);
  i64 x0 = num_imax(b[0], left), x1 = num_imin(b[2], right);
  i64 y0 = num_imax(b[1], top), y1 = num_imin(b[3], bottom);
  // Both canvases have the target's size; stay inside the smaller anyway.
  x1 = num_imin(x1, (i64)canvas_width(layer));
  y1 = num_imin(y1, (i64)canvas_height(layer));
  const u32* src = (const u32*)canvas_pixels(layer);
  u32* dst = (u32*)canvas_pixels(parent);
  u64 LW = canvas_width(layer), DW = canvas_width(parent);
  for (i64 y = y0; y < y1; y++) {
    const u32* s_row = src + (u64)y * LW;
    u32* d_row = dst + (u64)y * DW;
    for (i64 x = x0; x < x1; x++) {
      u32 s = s_row[x];
      u32 a = s >> 24;
      if (a == 255) {
        d_row[x] = s;
      } else if (a != 0) {
        // With a = 128, a source byte of 100 over 200 gives 200 * 127 / 255, rounded to 100, plus
        // 100 = 200. The parent's share is at most 255 - a, so the sum passes 255 only if a source
        // byte exceeds its alpha.
        u64 sum = lanes_div255(lanes_spread(d_row[x]) * (255 - a)) + lanes_spread(s);
        d_row[x] = lanes_pack(lanes_saturate(sum));
      }
    }
  }
}

}  // namespace

i64 layer_clamp(i64 v, i64 lo, i64 hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

u64 layer_depth() { return g_stack.depth; }
u64 layer_failures() { return g_stack.failures; }

Canvas* layer_canvas(u64 level) {
  if (level >= LAYER_LEVELS) return nullptr;
  // The block is published only once every canvas in it is initialised. A failed allocation leaves
  // the pointer null, so the next call tries again.
  if (!g_stack.canvases) {
    Canvas* block = (Canvas*)mem_alloc_pages(LAYER_LEVELS * sizeof(Canvas));
    if (!block) return nullptr;
    for (u64 i = 0; i < LAYER_LEVELS; i++) canvas_init(&block[i]);
    g_stack.canvases = block;
  }
  return &g_stack.canvases[level];
}

bool layer_begin(DrawContext* dc, double x, double y, double w, double h, double margin) {
  // Counted before anything can fail, so that the matching layer_end always has a level to pop.
  u64 level = g_stack.depth++;
  if (level >= LAYER_LEVELS) return fail();
  // Every early return below leaves this mark set, which tells layer_end not to swap or composite.
  g_stack.failed[level] = 1;
  Canvas* target = draw_canvas(dc);
  if (!target || !canvas_valid(target)) return fail();
  u64 W = canvas_width(target), H = canvas_height(target);

  Canvas* c = layer_canvas(level);
  if (!c) return fail();
  // The next test relies on canvas_free leaving the canvas without pixels, so that one of the new
  // size is made.
  if (canvas_pixels(c) && (canvas_width(c) != W || canvas_height(c) != H)) canvas_free(c);
  // A fresh canvas comes from zeroed pages: it is already transparent.
  if (!canvas_pixels(c) && !canvas_create(c, W, H)) return fail();

  i64* b = g_stack.bounds[level];
  b[0] = layer_clamp(num_trunc(x - margin), 0, (i64)W);
  b[1] = layer_clamp(num_trunc(y - margin), 0, (i64)H);
  // The extra 1 takes in a partly covered last pixel: x 10.5, w 20, margin 2 ends at 32.5, and the
  // bound 33 includes pixel 32.
  b[2] = layer_clamp(num_trunc(x + w + margin + 1), 0, (i64)W);
  b[3] = layer_clamp(num_trunc(y + h + margin + 1), 0, (i64)H);
  // Without this test a negative width would become a huge unsigned length in memset. Clearing the
  // box is enough, since nothing outside it is composited.
  if (b[2] > b[0]) {
    u32* pixels = (u32*)canvas_pixels(c);
    for (i64 row = b[1]; row < b[3]; row++)
      std::memset(pixels + (u64)row * W + b[0], 0, (u64)(b[2] - b[0]) * 4);
  }
  // Swapped last, when nothing more can fail, so a failed begin leaves the target alone.
  g_stack.parent[level] = draw_swap_canvas(dc, c);
  g_stack.failed[level] = 0;
  return true;
}

void layer_end(DrawContext* dc, u32 alpha) {
  if (g_stack.depth == 0) return;
  u64 level = --g_stack.depth;
  // A begin that failed never changed the target.
  if (level >= LAYER_LEVELS || g_stack.failed[level]) return;
  Canvas* layer = &g_stack.canvases[level];
  Canvas* parent = g_stack.parent[level];
  // Done before the early return below, so the parent is the target again even when nothing is
  // composited.
  draw_swap_canvas(dc, parent);
  const i64* b = g_stack.bounds[level];
  if (b[2] <= b[0] || b[3] <= b[1] || alpha == 0) return;
  if (alpha > 255) alpha = 255;
  // Fades the layer in place, which does no harm to later use because the next layer_begin clears
  // its box. It must precede both composite paths, as neither is given alpha.
  if (alpha < 255) layer_fade(layer, b, alpha);
  if (GpuContext* g = gpu_hook_for_canvas(parent)) {
    gpu_hook_layer_composite(g, canvas_pixels(layer), canvas_width(layer) * 4, canvas_width(layer),
                             canvas_height(layer), b[0], b[1], b[2], b[3]);
    return;
  }
  layer_composite(layer, parent, b);
}
