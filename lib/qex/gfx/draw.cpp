// Draw context set-up, its scalars, the raster box of a shape and the
// rounded-rectangle outline.
#include "lib/qex/gfx/draw.h"

#include <cstring>

#include "lib/base/mem.h"
#include "lib/qex/gfx/maths.h"
#include "lib/qex/gfx/numeric.h"

namespace {

// Gives back what a bind took.
void draw_release(DrawContext* dc) {
  if (dc->raster_buffer) mem_free_pages(dc->raster_buffer, dc->raster_buffer_size);
  if (dc->glyph_buffer) mem_free_pages(dc->glyph_buffer, DRAW_GLYPH_BUFFER_BYTES);
  if (dc->text_arena) mem_free_pages(dc->text_arena, text_hook_arena_size());
  if (dc->char_props) text_hook_char_props_free(dc->char_props);
  dc->raster_buffer = nullptr;
  dc->raster_buffer_size = 0;
  dc->glyph_buffer = nullptr;
  dc->text_arena = nullptr;
  dc->char_props = nullptr;
  raster_init(&dc->raster);
}

}  // namespace

// ---------------------------------------------------------------- set-up and access

void draw_init(DrawContext* dc) {
  std::memset(dc, 0, sizeof(*dc));
  raster_init(&dc->raster);  // the zeroed shaping plan store is an empty plan
}

u64 draw_bind(DrawContext* dc, Canvas* canvas, u64 max_w, u64 max_h) {
  draw_release(dc);
  dc->ready = 0;
  dc->canvas = canvas;
  dc->max_width = max_w;
  dc->max_height = max_h;
  if (max_w > (u64)1 << 30 || max_h > (u64)1 << 30) return 0;

  u64 size = raster_buffer_size(max_w, max_h);
  void* buffer = mem_alloc_pages(size);
  if (!buffer) return 0;
  dc->raster_buffer = buffer;
  dc->raster_buffer_size = size;
  raster_bind(&dc->raster, buffer, size);

  dc->glyph_buffer = (u8*)mem_alloc_pages(DRAW_GLYPH_BUFFER_BYTES);
  if (!dc->glyph_buffer) return 0;

  // Without character data text still runs, only without bidi and shaping.
  dc->char_props = text_hook_char_props_create();
  if (dc->char_props) {
    u64 arena = text_hook_arena_size();
    dc->text_arena = arena ? (TextArena*)mem_alloc_pages(arena) : nullptr;
    if (!dc->text_arena) {
      text_hook_char_props_free(dc->char_props);
      dc->char_props = nullptr;
    }
  }
  dc->ready = 1;
  return 1;
}

u64 draw_ready(const DrawContext* dc) { return dc->ready; }
Canvas* draw_canvas(const DrawContext* dc) { return dc->canvas; }
Font* draw_font(const DrawContext* dc) { return dc->font; }
void draw_set_font(DrawContext* dc, Font* font) { dc->font = font; }

Canvas* draw_swap_canvas(DrawContext* dc, Canvas* canvas) {
  Canvas* previous = dc->canvas;
  dc->canvas = canvas;
  return previous;
}

Font* draw_font_slot(const DrawContext* dc, u64 i) {
  return (i >= 1 && i < DRAW_FONT_SLOTS) ? dc->font_table[i] : nullptr;
}

// ---------------------------------------------------------------- scalars

double draw_floor(double x) { return num_floor(x); }

// NaN reads as lo, so no NaN reaches a conversion.
double draw_clamp(double v, double lo, double hi) { return num_clamp(v, lo, hi); }

double draw_clamp01(double v) { return num_clamp(v, 0, 1); }

double draw_sqrt(double x) { return geom_sqrt(x); }

double draw_kappa() { return DRAW_KAPPA; }

// ---------------------------------------------------------------- the raster box

bool draw_raster_clip_rows(const DrawContext* dc, double x, double w, double m, double* top, double* bottom) {
  const Canvas* c = dc->canvas;
  if (x + w + m <= canvas_clip_left(c) || x - m >= canvas_clip_right(c)) return false;
  double clip_top = num_floor(canvas_clip_top(c));
  if (clip_top > *top) *top = clip_top;
  double clip_bottom = canvas_clip_bottom(c);
  if (clip_bottom < *bottom) {
    double ceiling = num_ceil(clip_bottom);
    if (ceiling < *bottom) *bottom = ceiling;
  }
  return *bottom > *top;
}

namespace {

// The raster box of draw_raster_begin; with `narrow` its columns are then
// cut to the clip's (fractional edges kept whole).
bool raster_box_begin(DrawContext* dc, i64* ox, i64* oy, bool clip, bool narrow, double x, double y, double w,
                      double h, double m) {
  const Canvas* c = dc->canvas;
  double W = (double)canvas_width(c), H = (double)canvas_height(c);
  double left = draw_floor(draw_clamp(x - m, 0, W));
  double top = draw_floor(draw_clamp(y - m, 0, H));
  double right = draw_clamp(x + w + m, 0, W);
  double bottom = draw_clamp(y + h + m, 0, H);
  if (clip && !draw_raster_clip_rows(dc, x, w, m, &top, &bottom)) return false;
  if (left >= right || bottom <= top) return false;

  u64 span_w = (u64)num_trunc(right - left), span_h = (u64)num_trunc(bottom - top);
  u64 cw = span_w + 1, ch = span_h + 1;
  if (cw > dc->max_width && span_w <= dc->max_width) cw = dc->max_width;
  if (ch > dc->max_height && span_h <= dc->max_height) ch = dc->max_height;
  if (cw > dc->max_width || ch > dc->max_height) return false;
  if (narrow) {
    // Size limits were judged on the whole box above, so narrowing never
    // lets through a shape the plain box refuses.
    double clip_left = num_floor(canvas_clip_left(c)), clip_right = num_ceil(canvas_clip_right(c));
    if (clip_left > left) left = clip_left;
    if (clip_right < right) right = clip_right;
    if (left >= right) return false;
    cw = num_umin(cw, (u64)num_trunc(right - left) + 1);
  }
  *ox = (i64)left;
  *oy = (i64)top;
  return raster_begin(&dc->raster, cw, ch, left, top);
}

}  // namespace

bool draw_raster_begin(DrawContext* dc, i64* ox, i64* oy, bool clip, double x, double y, double w, double h,
                       double m) {
  // Columns are not narrowed to the clip: compositing clips them.
  return raster_box_begin(dc, ox, oy, clip, false, x, y, w, h, m);
}

bool draw_raster_begin_clipped(DrawContext* dc, i64* ox, i64* oy, double x, double y, double w, double h, double m) {
  return draw_raster_begin(dc, ox, oy, true, x, y, w, h, m);
}

bool draw_raster_begin_narrow(DrawContext* dc, i64* ox, i64* oy, double x, double y, double w, double h, double m) {
  return raster_box_begin(dc, ox, oy, true, true, x, y, w, h, m);
}

// ---------------------------------------------------------------- rounded-rectangle outline

namespace {

// The radius that fits: at most half the smaller side, at least 0.
double effective_radius(double w, double h, double r) {
  double half = (w < h ? w : h) / 2;
  double q = r < half ? r : half;
  return q > 0 ? q : 0;
}

}  // namespace

namespace {

// One outline segment: a line (two points) or a cubic (four points).
struct PathSegment {
  bool cubic;
  double p[8];
};

// The rounded rectangle's outline, clockwise in canvas coordinates from the
// top edge; four segments when the radius is 0, else eight.
u64 rrect_segments(double x, double y, double w, double h, double r, PathSegment* seg) {
  double q = effective_radius(w, h, r);
  double x1 = x + w, y1 = y + h;
  if (q == 0) {
    seg[0] = {false, {x, y, x1, y}};
    seg[1] = {false, {x1, y, x1, y1}};
    seg[2] = {false, {x1, y1, x, y1}};
    seg[3] = {false, {x, y1, x, y}};
    return 4;
  }
  double k = q * DRAW_KAPPA;
  seg[0] = {false, {x + q, y, x1 - q, y}};
  seg[1] = {true, {x1 - q, y, x1 - q + k, y, x1, y + q - k, x1, y + q}};
  seg[2] = {false, {x1, y + q, x1, y1 - q}};
  seg[3] = {true, {x1, y1 - q, x1, y1 - q + k, x1 - q + k, y1, x1 - q, y1}};
  seg[4] = {false, {x1 - q, y1, x + q, y1}};
  seg[5] = {true, {x + q, y1, x + q - k, y1, x, y1 - q + k, x, y1 - q}};
  seg[6] = {false, {x, y1 - q, x, y + q}};
  seg[7] = {true, {x, y + q, x, y + q - k, x + q - k, y, x + q, y}};
  return 8;
}

// Adds the segments in their order, or the reverse path (last segment first,
// each walked from its end), which winds the other way.
void add_segments(Raster* ras, const PathSegment* seg, u64 n, bool reverse) {
  for (u64 i = 0; i < n; i++) {
    const PathSegment& s = seg[reverse ? n - 1 - i : i];
    const double* p = s.p;
    if (s.cubic) {
      if (reverse) raster_cubic(ras, p[6], p[7], p[4], p[5], p[2], p[3], p[0], p[1]);
      else raster_cubic(ras, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    } else {
      if (reverse) raster_line(ras, p[2], p[3], p[0], p[1]);
      else raster_line(ras, p[0], p[1], p[2], p[3]);
    }
  }
}

}  // namespace

void draw_rrect_path(Raster* ras, double x, double y, double w, double h, double r) {
  PathSegment seg[8];
  add_segments(ras, seg, rrect_segments(x, y, w, h, r, seg), false);
}

void draw_rrect_path_reverse(Raster* ras, double x, double y, double w, double h, double r) {
  PathSegment seg[8];
  add_segments(ras, seg, rrect_segments(x, y, w, h, r, seg), true);
}

DrawRows draw_rrect_inner_rows(double /*x*/, double y, double w, double h, double r, double oy) {
  const DrawRows none = {0, 0};
  double q = effective_radius(w, h, r);
  double t = y + q - oy;
  double bt = y + h - q - oy;
  if (!(t > -1e9 && t < 1e9) || !(bt > -1e9 && bt < 1e9)) return none;
  i64 a = (i64)num_floor(t) + 1;
  i64 b = (i64)num_ceil(bt) - 1;
  if (a < 0) {
    if (b <= 1) return none;
    a = 0;
  } else if ((i64)num_floor(t) + 2 >= b) {
    return none;
  }
  return DrawRows{(u64)a, (u64)b};
}

DrawRows draw_rrect_gap_columns(double x, double w, double h, double r, double ox) {
  const DrawRows none = {0, 0};
  double q = effective_radius(w, h, r);
  // The columns from the end of the left corners to the start of the right
  // ones; the raster narrows the gap to what the edges really reach (its
  // marks of each edge's columns err on the wide side).
  double a = num_floor(x + q - ox) + 1, b = num_floor(x + w - q - ox);
  if (!(a > -1e9 && a < 1e9) || !(b > -1e9 && b < 1e9)) return none;
  if (a < 0) a = 0;
  if (b <= a) return none;
  return DrawRows{(u64)a, (u64)b};
}
