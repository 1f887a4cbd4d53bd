// Index of this file
// - decoding a simple glyph into placed points
// - contours to lines and curves
// - entry point

#include "lib/qex/text/font/font_glyph_coverage.h"

#include "lib/qex/text/font/font_contour.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// ------------------------------------------- decoding a simple glyph

struct Placed {
  u64 points;
  u64 contours;
  float lo_x, hi_x, lo_y, hi_y;  // the points' extent, 0 included
  u16 ends[FONT_COVERAGE_CONTOURS_MAX];
  u8 flags[FONT_COVERAGE_POINTS_MAX];
  float x[FONT_COVERAGE_POINTS_MAX];
  float y[FONT_COVERAGE_POINTS_MAX];
};

inline u32 be16(const u8* p) { return ((u32)p[0] << 8) | p[1]; }
inline i32 s16(const u8* p) { return (i32)(i16)(u16)be16(p); }

// Bytes a point's flags give its x (low half) and y (high half) coordinate:
// 1 for a short delta, 0 for a repeated value, else 2. One multiply sizes a
// run of repeated flags on both axes (at most 2 * 512 bytes each).
constexpr struct AxisBytes {
  u32 v[256];
  constexpr AxisBytes() : v() {
    for (u32 f = 0; f < 256; f++) {
      u32 x = (f & FONT_X_SHORT) ? 1 : (f & FONT_X_SAME_OR_POSITIVE) ? 0 : 2;
      u32 y = (f & FONT_Y_SHORT) ? 1 : (f & FONT_Y_SAME_OR_POSITIVE) ? 0 : 2;
      v[f] = x | y << 16;
    }
  }
} AXIS_BYTES;

// The next value of one coordinate list whose bytes are known to be there
// (two readable at q): the point reads both and picks its delta and step
// without a branch, since the flags vary from point to point.
inline i32 axis_next(const u8** at, i32 v, u8 f, u8 short_bit, u8 same_bit) {
  const u8* q = *at;
  bool is_short = (f & short_bit) != 0, same = (f & same_bit) != 0;
  i32 b = q[0];
  i32 small = same ? b : -b;
  i32 wide = same ? 0 : s16(q);
  *at = q + (is_short ? 1 : (same ? 0 : 2));
  return v + (is_short ? small : wide);
}

// Decodes the simple glyph at p (len bytes) with x placed as v * scale - left
// and y as top - v * scale. False for anything the general path should take.
bool decode(const u8* p, u64 len, float scale, float left, float top, Placed* g) {
  const u8* end = p + len;
  if (len < 12) return false;
  i32 nc = s16(p);
  if (nc <= 0 || (u64)nc > FONT_COVERAGE_CONTOURS_MAX) return false;
  const u8* q = p + 10;
  if ((u64)(end - q) < 2 * (u64)nc + 2) return false;
  for (i32 k = 0; k < nc; k++, q += 2) g->ends[k] = (u16)be16(q);
  u64 points = (u64)g->ends[nc - 1] + 1;
  if (points > FONT_COVERAGE_POINTS_MAX) return false;
  u64 instructions = be16(q);
  q += 2;
  if ((u64)(end - q) < instructions) return false;
  q += instructions;
  // The flags, and how many bytes the x and the y list take.
  u64 xy_bytes = 0;
  for (u64 i = 0; i < points;) {
    if (q >= end) return false;
    u8 flag = *q++;
    u64 from = i;
    g->flags[i++] = flag;
    if (flag & FONT_REPEAT) {
      if (q >= end) return false;
      for (u64 repeat = *q++; repeat > 0 && i < points; repeat--) g->flags[i++] = flag;
    }
    xy_bytes += AXIS_BYTES.v[flag] * (i - from);
  }
  u64 x_bytes = xy_bytes & 0xFFFF, y_bytes = xy_bytes >> 16;
  u64 coords = x_bytes + y_bytes;
  if ((u64)(end - q) < coords) return false;
  // A point reads two bytes wherever its value starts, even one that takes
  // none: where the glyph's data ends without two bytes past the lists, the
  // lists are read from a copy that has them. Then one unchecked pass reads
  // x and y side by side.
  u8 padded[4 * FONT_COVERAGE_POINTS_MAX + 2];
  if ((u64)(end - q) < coords + 2) {
    for (u64 i = 0; i < coords; i++) padded[i] = q[i];
    padded[coords] = padded[coords + 1] = 0;
    q = padded;
  }
  const u8* qx = q;
  const u8* qy = q + x_bytes;
  i32 x = 0, y = 0;
#if defined(__SSE2__)
  // The extent of x and y side by side in one register pair.
  __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
#else
  float lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
#endif
  for (u64 i = 0; i < points; i++) {
    u8 f = g->flags[i];
    x = axis_next(&qx, x, f, FONT_X_SHORT, FONT_X_SAME_OR_POSITIVE);
    y = axis_next(&qy, y, f, FONT_Y_SHORT, FONT_Y_SAME_OR_POSITIVE);
    float px = -left + (float)x * scale, py = top + (float)y * -scale;
    g->x[i] = px;
    g->y[i] = py;
#if defined(__SSE2__)
    __m128 p = _mm_unpacklo_ps(_mm_set_ss(px), _mm_set_ss(py));
    lo = _mm_min_ps(p, lo);
    hi = _mm_max_ps(p, hi);
#else
    lo_x = px < lo_x ? px : lo_x;
    hi_x = px > hi_x ? px : hi_x;
    lo_y = py < lo_y ? py : lo_y;
    hi_y = py > hi_y ? py : hi_y;
#endif
  }
#if defined(__SSE2__)
  float lo_xy[4], hi_xy[4];
  _mm_storeu_ps(lo_xy, lo);
  _mm_storeu_ps(hi_xy, hi);
  g->lo_x = lo_xy[0];
  g->lo_y = lo_xy[1];
  g->hi_x = hi_xy[0];
  g->hi_y = hi_xy[1];
#else
  g->lo_x = lo_x;
  g->hi_x = hi_x;
  g->lo_y = lo_y;
  g->hi_y = hi_y;
#endif
  g->points = points;
  g->contours = (u64)nc;
  return true;
}

// True when every point lies in [0, w] x [0, h], give or take the slack.
bool inside(const Placed& g, float w, float h) {
  const float s = FONT_COVERAGE_BOX_SLACK;
  return g.lo_x >= -s && g.lo_y >= -s && g.hi_x <= w + s && g.hi_y <= h + s;
}

// ------------------------------------------- contours to lines and curves

struct FPt {
  float x, y;
};

// One closed contour of points first..last, walked as the general path walks
// it; points known to lie in the box skip the rasteriser's clamp (which
// would leave them as they are).
template <bool kInside>
void draw_contour(GlyphRaster* r, const Placed& g, u64 first, u64 last) {
  font_contour_walk<FPt>(
      first, last, [&](u64 i) { return FPt{g.x[i], g.y[i]}; }, [&](u64 i) { return (g.flags[i] & FONT_ON_CURVE) != 0; },
      [&](FPt a, FPt b) {
        if constexpr (kInside)
          glyph_raster_line_inside(r, a.x, a.y, b.x, b.y);
        else
          glyph_raster_line(r, a.x, a.y, b.x, b.y);
      },
      [&](FPt a, FPt c, FPt b) {
        if constexpr (kInside)
          glyph_raster_quad_inside(r, a.x, a.y, c.x, c.y, b.x, b.y);
        else
          glyph_raster_quad(r, a.x, a.y, c.x, c.y, b.x, b.y);
      });
}

}  // namespace

// ------------------------------------------- entry point

FontCoverage font_glyph_coverage(const FontFace* face, u32 glyph, double scale, i64 left, i64 top, u64 w, u64 h,
                                 GlyphRaster* raster, u8* out) {
  u32 local = 0;
  const FontFace* f = font_glyph_face(face, glyph, &local);
  u64 at = 0, len = 0;
  if (!f || !font_glyph_location(f, local, &at, &len)) return FONT_COVERAGE_GENERAL;
  return font_glyph_coverage_data(f->data + at, len, scale, left, top, w, h, raster, out);
}

FontCoverage font_glyph_coverage_data(const u8* data, u64 len, double scale, i64 left, i64 top, u64 w, u64 h,
                                      GlyphRaster* raster, u8* out) {
  Placed g;
  if (!decode(data, len, (float)scale, (float)left, (float)top, &g)) return FONT_COVERAGE_GENERAL;
  if (!inside(g, (float)w, (float)h)) return FONT_COVERAGE_GENERAL;
  if (!glyph_raster_begin(raster, w, h)) return FONT_COVERAGE_GENERAL;
  // Within the slack of the box: the clamp moves the points onto its sides.
  bool strictly = g.lo_x >= 0 && g.lo_y >= 0 && g.hi_x <= (float)w && g.hi_y <= (float)h;
  u64 first = 0;
  for (u64 k = 0; k < g.contours; k++) {
    u64 last = g.ends[k];
    if (last >= first && last < g.points && last - first + 1 >= 2) {
      if (strictly)
        draw_contour<true>(raster, g, first, last);
      else
        draw_contour<false>(raster, g, first, last);
    }
    first = last + 1;
  }
  glyph_raster_finish_octets(raster, out);
  return FONT_COVERAGE_DONE;
}
