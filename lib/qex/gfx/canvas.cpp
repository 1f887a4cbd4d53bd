// Canvas set-up, access and the clip stack.
#include "lib/qex/gfx/canvas.h"

#include <cstring>

#include "lib/base/mem.h"
#include "lib/qex/gfx/canvas_steps.h"

namespace {

u64 g_gpu_skipped;

// Deeper levels need no reset, as canvas_push_clip writes every field of a level before making it
// current.
void canvas_reset_levels(Canvas* c, u64 w, u64 h) {
  c->clip_depth = 0;
  c->clip_refused = 0;
  c->clip_x0[0] = 0;
  c->clip_y0[0] = 0;
  c->clip_x1[0] = (double)w;
  c->clip_y1[0] = (double)h;
  c->clip_mask[0] = nullptr;
  c->blend_mode = CANVAS_BLEND_NORMAL;
}

}  // namespace

// Counted by the drawing routines when a GPU renderer takes their draw.
void canvas_count_gpu_skip() { g_gpu_skipped++; }
u64 canvas_gpu_skipped() { return g_gpu_skipped; }

// Has to come first on a new struct: neither canvas_create nor canvas_bind_pixels sets gpu, which
// canvas_plot tests.
void canvas_init(Canvas* c) { std::memset(c, 0, sizeof(*c)); }

u64 canvas_create(Canvas* c, u64 w, u64 h) {
  c->width = w;
  c->height = h;
  // A size that does not fit 64 bits can never be mapped.
  bool fits = w == 0 || h <= (~(u64)0 >> 2) / w;
  // With fits true, w * h is below 2^62, so times 4 cannot wrap. A zero side gives size 0 and an
  // invalid canvas.
  c->size = fits ? w * h * 4 : 0;
  c->pixels = c->size ? (u8*)mem_alloc_pages(c->size) : nullptr;
  if (!c->pixels) c->size = 0;
  canvas_reset_levels(c, w, h);
  c->valid = c->pixels ? 1 : 0;
  return c->valid;
}

void canvas_bind_pixels(Canvas* c, void* pixels, u64 w, u64 h) {
  c->pixels = (u8*)pixels;
  c->width = w;
  c->height = h;
  c->size = w * h * 4;
  canvas_reset_levels(c, w, h);
  c->valid = 1;
}

void canvas_free(Canvas* c) {
  u64 plane = c->width * c->height;
  // Each level owns its mask, so all up to the current one are freed; width and height must still
  // be those the masks were made with.
  for (u64 d = 0; d <= c->clip_depth && d < CANVAS_CLIP_LEVELS; d++) {
    if (c->clip_mask[d]) mem_free_pages(c->clip_mask[d], plane);
    c->clip_mask[d] = nullptr;
  }
  if (c->pixels) mem_free_pages(c->pixels, c->size);
  c->pixels = nullptr;
  c->valid = 0;
}

u64 canvas_valid(const Canvas* c) { return c->valid; }
u64 canvas_width(const Canvas* c) { return c->width; }
u64 canvas_height(const Canvas* c) { return c->height; }
u8* canvas_pixels(const Canvas* c) { return c->pixels; }
void canvas_set_gpu(Canvas* c, GpuContext* gpu) { c->gpu = gpu; }
GpuContext* canvas_gpu(const Canvas* c) { return c->gpu; }

double canvas_clip_left(const Canvas* c) { return c->clip_x0[c->clip_depth]; }
double canvas_clip_top(const Canvas* c) { return c->clip_y0[c->clip_depth]; }
double canvas_clip_right(const Canvas* c) { return c->clip_x1[c->clip_depth]; }
double canvas_clip_bottom(const Canvas* c) { return c->clip_y1[c->clip_depth]; }

u64 canvas_push_clip(Canvas* c, double x0, double y0, double x1, double y1) {
  u64 p = c->clip_depth;
  if (p + 1 >= CANVAS_CLIP_LEVELS) {
    c->clip_refused++;
    return 0;
  }
  u64 n = p + 1;
  // NaN edges leave the parent's edge in place.
  c->clip_x0[n] = x0 > c->clip_x0[p] ? x0 : c->clip_x0[p];
  c->clip_y0[n] = y0 > c->clip_y0[p] ? y0 : c->clip_y0[p];
  c->clip_x1[n] = x1 < c->clip_x1[p] ? x1 : c->clip_x1[p];
  c->clip_y1[n] = y1 < c->clip_y1[p] ? y1 : c->clip_y1[p];
  // A rectangle outside the parent leaves the left edge at or past the right one; canvas_overlap
  // then gives 0 and nothing shows.
  c->clip_mask[n] = nullptr;
  if (c->clip_mask[p]) {
    u64 plane = c->width * c->height;
    u8* m = (u8*)mem_alloc_pages(plane);
    // Copied rather than shared, because popping this level frees its mask while the parent's
    // stays in use.
    if (m) std::memcpy(m, c->clip_mask[p], plane);
    c->clip_mask[n] = m;
  }
  c->clip_depth = n;
  return 1;
}

void canvas_pop_clip(Canvas* c) {
  // Pushes are refused only on a full stack, so refused ones are the newest and their pops come
  // first.
  if (c->clip_refused) {
    c->clip_refused--;
    return;
  }
  u64 d = c->clip_depth;
  if (d == 0) return;
  if (c->clip_mask[d]) mem_free_pages(c->clip_mask[d], c->width * c->height);
  c->clip_mask[d] = nullptr;
  c->clip_depth = d - 1;
}

// For pixel 3, spanning [3, 4), and a clip from 3.25 to 10, this gives 0.75.
double canvas_overlap(double a, double b, double lo, double hi) {
  double s = a > lo ? a : lo;
  double e = b < hi ? b : hi;
  return e > s ? e - s : 0;
}

u64 canvas_floor_index(double x, u64 n) {
  // Also catches NaN. Both limits are tested as doubles, since converting an out-of-range double
  // to an integer is undefined.
  if (!(x > 0)) return 0;
  if (x >= (double)n) return n;
  return (u64)x;
}

u64 canvas_ceil_index(double x, u64 n) {
  if (!(x > 0)) return 0;
  // Excess under about a ten-millionth is taken as rounding noise: 3.2 gives 4, but 3.00000005
  // gives 3.
  double t = x + 0.9999999;
  if (t >= (double)n) return n;
  return (u64)t;
}

// The two overlaps multiply, so a clip corner in the middle of a pixel lets through 0.25. The
// caller must keep x and y on the canvas, as they index the mask untested.
double canvas_clip_coverage(const Canvas* c, u64 x, u64 y) {
  u64 d = c->clip_depth;
  double ox = canvas_overlap((double)x, (double)x + 1, c->clip_x0[d], c->clip_x1[d]);
  if (ox <= 0) return 0;
  double oy = canvas_overlap((double)y, (double)y + 1, c->clip_y0[d], c->clip_y1[d]);
  if (oy <= 0) return 0;
  double v = ox * oy;
  if (c->clip_mask[d]) v = v * CANVAS_UNIT[c->clip_mask[d][y * c->width + x]];
  return v;
}
