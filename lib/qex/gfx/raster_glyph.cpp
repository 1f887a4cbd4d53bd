// Index of this file
// - set-up: size, bind, begin
// - lines and curves
// - finishing into bytes

#include "lib/qex/gfx/raster_glyph.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------- set-up

namespace {

u64 glyph_stride(u64 w) { return (w + 2 + 3) & ~(u64)3; }

}  // namespace

// One spare row below the box takes what the rounding of a curve's points
// may carry past its bottom side (a share of a cell of 0 height).
u64 glyph_raster_buffer_size(u64 w, u64 h) { return glyph_stride(w) * (h + 1) * sizeof(float); }

void glyph_raster_bind(GlyphRaster* r, float* buffer, u64 capacity) {
  std::memset(r, 0, sizeof(*r));
  r->cells = buffer;
  r->capacity = capacity / sizeof(float);
  r->dirty = r->capacity;  // unknown contents
}

bool glyph_raster_begin(GlyphRaster* r, u64 w, u64 h) {
  r->width = r->height = 0;
  if (!r->cells || w == 0 || h == 0 || w > (u64)1 << 20 || h > (u64)1 << 20) return false;
  u64 stride = glyph_stride(w);
  if (stride * (h + 1) > r->capacity) return false;
  // A use left unfinished (or the buffer's first) is cleaned here.
  if (r->dirty > 0) {
    std::memset(r->cells, 0, r->dirty * sizeof(float));
    r->dirty = 0;
  }
  r->width = w;
  r->height = h;
  r->stride = stride;
  r->right = (float)w;
  r->bottom = (float)h;
  r->dirty = stride * (h + 1);
  return true;
}

// ---------------------------------------------------------------- lines and curves

namespace {

inline float clampf(float v, float hi) {
  v = v > 0 ? v : 0;  // NaN reads as 0
  return v < hi ? v : hi;
}

inline float absf(float v) { return __builtin_fabsf(v); }

// The cells of one row piece from xa to xb (0 <= xa <= xb < width + 1) with
// signed height d. With s = 1 / (xb - xa), every term of the exact-area split
// is a multiple of ds = d * s; an edge crossing whole rows has one constant
// for all its pieces (dir * |dy / dx|), which slope() gives, computed only
// for the first piece that spans more than one cell; a piece alone divides
// its own. i1 is floor(xb) + 1: a piece ending on a cell's side gives the
// next cell a share of 0.
template <typename Slope>
[[gnu::always_inline]] inline void row_piece(float* row, float xa, float xb, float d, Slope slope) {
  i32 i0 = (i32)xa;
  i32 i1 = (i32)xb + 1;
  if (i1 == i0 + 1) {
    float m = 0.5f * (xa + xb) - (float)i0;
    row[i0] += d - d * m;
    row[i0 + 1] += d * m;
    return;
  }
  float ds = slope(d, xa, xb);
  float f0 = 1 - (xa - (float)i0);
  float a0 = 0.5f * ds * f0 * f0;
  float fm = xb - (float)i1 + 1;
  float am = 0.5f * ds * fm * fm;
  row[i0] += a0;
  if (i1 == i0 + 2) {
    row[i0 + 1] += d - a0 - am;
  } else {
    float a1 = ds * (1.5f - (xa - (float)i0));
    row[i0 + 1] += a1 - a0;
    for (i32 i = i0 + 2; i + 1 < i1; i++) row[i] += ds;
    row[i1 - 1] += d - (a1 + (float)(i1 - i0 - 3) * ds) - am;
  }
  row[i1] += am;
}

// One edge between points already inside the box, walked row by row with
// one slope; an edge within one row (most curve segments of small glyphs) is
// a single piece and needs no slope. The buffer and its stride come as
// values, which keeps them in registers across the cell writes. A level edge
// adds zeros (callers with many skip it first).
[[gnu::always_inline]] inline void edge(float* cells, u64 stride, float x0, float y0, float x1, float y1) {
  float ya = y0 < y1 ? y0 : y1, yb = y0 < y1 ? y1 : y0;
  i32 j = (i32)ya;  // ya > -1: truncation is the floor
  // Rows up to floor(yb) inclusive: an edge ending on a row's top side gives
  // that row a piece of height 0 (the bottom side's is the spare row).
  i32 jend = (i32)yb + 1;
  float* row = cells + (u64)j * stride;
  if (jend == j + 1) {
    // y1 - y0 is dir * (yb - ya) to the bit.
    float xa = x0 < x1 ? x0 : x1, xb = x0 < x1 ? x1 : x0;
    row_piece(row, xa, xb, y1 - y0, [](float d, float a, float b) { return d / (b - a); });
    return;
  }
  float dir = y0 < y1 ? 1.0f : -1.0f;
  float x = y0 < y1 ? x0 : x1;
  float dx = y0 < y1 ? x1 - x0 : x0 - x1;
  float fj = (float)j;
  if (dx == 0) {
    // A vertical edge: every piece lies in one cell at the same offset, and
    // the whole rows between its ends take the same two shares.
    i32 i0 = (i32)x;
    float m = 0.5f * (x + x) - (float)i0;
    float inner0 = dir - dir * m, inner1 = dir * m;
    for (; j < jend; j++, fj += 1, row += stride) {
      if (fj > ya && fj + 1 < yb) {
        row[i0] += inner0;
        row[i0 + 1] += inner1;
        continue;
      }
      float top = fj > ya ? fj : ya;
      float bot = fj + 1 < yb ? fj + 1 : yb;
      float d = dir * (bot - top);
      row[i0] += d - d * m;
      row[i0 + 1] += d * m;
    }
    return;
  }
  float dxdy = dx / (yb - ya);
  float ds = 0;
  auto slope = [&](float, float, float) {
    if (ds == 0) ds = dir * absf((yb - ya) / dx);
    return ds;
  };
  for (; j < jend; j++, fj += 1, row += stride) {
    float top = fj > ya ? fj : ya;
    float bot = fj + 1 < yb ? fj + 1 : yb;
    float h = bot - top;
    float xn = x + dxdy * h;
    float xa = x < xn ? x : xn;
    float xb = x < xn ? xn : x;
    x = xn;
    row_piece(row, xa, xb, dir * h, slope);
  }
}

}  // namespace

void glyph_raster_line(GlyphRaster* r, float x0, float y0, float x1, float y1) {
  if (r->width == 0) return;
  y0 = clampf(y0, r->bottom);
  y1 = clampf(y1, r->bottom);
  if (y0 == y1) return;
  edge(r->cells, r->stride, clampf(x0, r->right), y0, clampf(x1, r->right), y1);
}

void glyph_raster_line_inside(GlyphRaster* r, float x0, float y0, float x1, float y1) {
  if (r->width == 0 || y0 == y1) return;
  edge(r->cells, r->stride, x0, y0, x1, y1);
}

namespace {

constexpr u64 SQUARES_BELOW_MAX = GLYPH_RASTER_MAX_SEGMENTS * GLYPH_RASTER_MAX_SEGMENTS;

// ceil(sqrt(k)) for k = 0 .. 4095 in the low 7 bits, bit 7 set where k is a
// square. For q in [k, k + 1) with k not a square, sqrt(q) lies strictly
// between two integers n - 1 and n, further from n - 1 than the rounding of
// sqrtf can reach, so sqrtf(q) rounded up is n; only q just above a square
// needs the root itself.
constexpr struct RootTable {
  u8 v[SQUARES_BELOW_MAX];
  constexpr RootTable() : v() {
    u64 n = 0;
    for (u64 k = 0; k < SQUARES_BELOW_MAX; k++) {
      while (n * n < k) n++;
      v[k] = (u8)(n | (n * n == k ? 0x80 : 0));
    }
  }
} ROOTS;

// 1 / n in single precision for n = 1 .. 64, as the division gives it.
constexpr struct Reciprocals {
  float v[GLYPH_RASTER_MAX_SEGMENTS + 1];
  constexpr Reciprocals() : v() {
    for (u64 n = 1; n <= GLYPH_RASTER_MAX_SEGMENTS; n++) v[n] = 1.0f / (float)n;
  }
} RECIPROCALS;

}  // namespace

u64 glyph_raster_segments(float second_difference) {
  // n^2 >= |D| / (4 * flatness); the L1 size bounds |D| from above.
  float q = second_difference * (1 / (4 * GLYPH_RASTER_FLATNESS));
  if (!(q > 1)) return 1;
  if (q >= (float)SQUARES_BELOW_MAX) return GLYPH_RASTER_MAX_SEGMENTS;
  u8 root = ROOTS.v[(u64)q];
  if (!(root & 0x80)) return root;
  float s = __builtin_sqrtf(q);
  u64 n = (u64)s;
  return n + ((float)n < s);
}

namespace {

// A curve between points inside the box.
[[gnu::always_inline]] inline void quad(const GlyphRaster* r, float x0, float y0, float cx, float cy, float x1, float y1) {
  float* cells = r->cells;
  u64 stride = r->stride;
  float ddx = x0 - 2 * cx + x1, ddy = y0 - 2 * cy + y1;
  u64 n = glyph_raster_segments(absf(ddx) + absf(ddy));
  // Forward differences over t = i / n: the points are convex combinations of
  // the control points, inside the box up to a rounding far below a pixel,
  // which the cell right of each row and the spare row below take.
  float h = RECIPROCALS.v[n];
  float h2 = h * h;
  float fx = 2 * h * (cx - x0) + h2 * ddx, fy = 2 * h * (cy - y0) + h2 * ddy;
  float sx = 2 * h2 * ddx, sy = 2 * h2 * ddy;
  float px = x0, py = y0;
  for (u64 i = 1; i < n; i++) {
    float qx = px + fx, qy = py + fy;
    edge(cells, stride, px, py, qx, qy);
    fx += sx;
    fy += sy;
    px = qx;
    py = qy;
  }
  edge(cells, stride, px, py, x1, y1);
}

}  // namespace

void glyph_raster_quad(GlyphRaster* r, float x0, float y0, float cx, float cy, float x1, float y1) {
  if (r->width == 0) return;
  float right = r->right, bottom = r->bottom;
  quad(r, clampf(x0, right), clampf(y0, bottom), clampf(cx, right), clampf(cy, bottom), clampf(x1, right),
       clampf(y1, bottom));
}

void glyph_raster_quad_inside(GlyphRaster* r, float x0, float y0, float cx, float cy, float x1, float y1) {
  if (r->width == 0) return;
  quad(r, x0, y0, cx, cy, x1, y1);
}

// ---------------------------------------------------------------- finishing

void glyph_raster_finish_octets(GlyphRaster* r, u8* out) {
  u64 w = r->width, h = r->height, stride = r->stride;
  if (w == 0) return;
  float* row = r->cells;
  for (u64 y = 0; y < h; y++, row += stride, out += w) {
    u64 c = 0;
    u64 left = (h - y) * w;  // bytes from this row's start to the box's end
#if defined(__SSE2__)
    const __m128 abs_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    const __m128 zero = _mm_setzero_ps();
    __m128 carry = zero;
    // Whole blocks of four inside the row; the stride leaves the last block
    // of the row readable even where it reaches past the width.
    for (; c < w; c += 4) {
      __m128 v = _mm_loadu_ps(row + c);
      _mm_storeu_ps(row + c, zero);
      v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)));
      v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8)));
      v = _mm_add_ps(v, carry);
      carry = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
      __m128 cov = _mm_min_ps(_mm_and_ps(v, abs_mask), one);
      __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(cov, scale), half));
      q = _mm_packs_epi32(q, q);
      u32 four = (u32)_mm_cvtsi128_si32(_mm_packus_epi16(q, q));
      // Bytes past the width land in the next rows, written after this one;
      // only the end of the box stops a block.
      if (c + 4 <= left) {
        std::memcpy(out + c, &four, 4);
      } else {
        for (u64 k = 0; c + k < w; k++) out[c + k] = (u8)(four >> (8 * k));
      }
    }
    // The rest of the row (the cells right of the box) only needs clearing.
    for (; c < stride; c += 4) _mm_storeu_ps(row + c, zero);
#else
    float sum = 0;
    for (; c < w; c++) {
      sum += row[c];
      row[c] = 0;
      float v = absf(sum);
      v = v < 1 ? v : 1;
      out[c] = (u8)(v * 255 + 0.5f);
    }
    for (; c < stride; c++) row[c] = 0;
#endif
  }
  std::memset(row, 0, stride * sizeof(float));  // the spare row
  r->dirty = 0;
  r->width = r->height = 0;
}
