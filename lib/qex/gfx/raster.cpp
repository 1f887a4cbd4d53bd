// Index of this file
// - set-up: init, bind, wrap
// - one use: begin (reset), lines, curves
// - finishing rows
// - reading and touching

#include "lib/qex/gfx/raster.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/qex/gfx/cell_scan.h"
#include "lib/qex/gfx/maths.h"
#include "lib/qex/gfx/numeric.h"
#include "lib/qex/gfx/raster_steps.h"

// ---------------------------------------------------------------- set-up

void raster_init(Raster* r) {
  std::memset(r, 0, sizeof(*r));
  r->ok = 1;
}

u64 raster_buffer_size(u64 w, u64 h) { return (w + 2) * h * 8; }

void raster_bind(Raster* r, void* buffer, u64 capacity) {
  r->cells = (double*)buffer;
  r->capacity = capacity;
  // Zeroed memory as bound: no use clears it first, and fresh pages are not
  // touched before edges write them.
  r->zeroed = capacity / sizeof(double);
  r->last_stride = 0;
  r->touched_x0 = r->touched_y0 = r->touched_x1 = r->touched_y1 = 0;
  r->finished = 0;
  r->copy_start = r->copy_end = 0;
  r->marked_whole = 0;
  r->gap_x0 = r->gap_x1 = 0;
}

void raster_wrap(Raster* r, double* cells, u64 w, u64 h) {
  r->cells = cells;
  r->capacity = 0;
  r->width = w;
  r->height = h;
  r->stride = w;
  r->origin_x = 0;
  r->origin_y = 0;
  r->ok = 1;
  r->zeroed = 0;
  r->last_stride = w;
  r->touched_x0 = 0;
  r->touched_y0 = 0;
  r->touched_x1 = w;
  r->touched_y1 = h;
  r->finished_x0 = 0;
  r->finished_y0 = 0;
  r->finished_x1 = w;
  r->finished_y1 = h;
  r->finished = 1;
  r->alias_start = r->alias_end = r->alias_source = 0;
  r->copy_start = r->copy_end = 0;
  r->marked_whole = 0;
  r->gap_x0 = r->gap_x1 = 0;
}

// ---------------------------------------------------------------- one use

void raster_reset(Raster* r) {
  r->finished = 0;
  r->alias_start = r->alias_end = r->alias_source = 0;
  if (r->touched_y0 < r->touched_y1 && r->cells) {
    u64 x0 = r->touched_x0, x1 = r->touched_x1;
    // The gap's cells were never written: the box is cleared on both sides.
    u64 g0 = num_umin(num_umax(r->gap_x0, x0), x1), g1 = num_umin(num_umax(r->gap_x1, g0), x1);
    if (g1 <= g0) g0 = g1 = x1;
    if (x1 > x0) {
      for (u64 y = r->touched_y0; y < r->touched_y1; y++) {
        if (y >= r->copy_start && y < r->copy_end) continue;  // never written
        double* row = r->cells + y * r->last_stride;
        std::memset(row + x0, 0, (g0 - x0) * sizeof(double));
        std::memset(row + g1, 0, (x1 - g1) * sizeof(double));
      }
    }
  }
  r->touched_x0 = r->touched_y0 = r->touched_x1 = r->touched_y1 = 0;
  r->copy_start = r->copy_end = 0;
  r->marked_whole = 0;
  r->gap_x0 = r->gap_x1 = 0;
}

void raster_mark_whole(Raster* r) {
  if (!r->ok || !r->cells || r->width == 0 || r->height == 0) return;
  raster_mark(r, 0, r->height, 0, r->stride);
  r->marked_whole = 1;
  r->gap_x0 = r->gap_x1 = 0;  // edges no longer say where they write
}

void raster_copy_rows(Raster* r, u64 a, u64 b) {
  if (a + 1 >= b || r->touched_y0 < r->touched_y1) return;  // too late once edges were added
  r->copy_start = a + 1;
  r->copy_end = b;
}

void raster_gap_columns(Raster* r, u64 g0, u64 g1) {
  if (g0 >= g1 || r->marked_whole || r->touched_y0 < r->touched_y1) return;  // too late once edges were added
  r->gap_x0 = g0;
  r->gap_x1 = g1;
}

namespace {

// An edge writes columns [c0, c1): the gap keeps its larger part beside them.
void gap_narrow(Raster* r, u64 c0, u64 c1) {
  u64 g0 = r->gap_x0, g1 = r->gap_x1;
  if (c1 <= g0 || c0 >= g1) return;
  u64 left = c0 > g0 ? c0 - g0 : 0, right = g1 > c1 ? g1 - c1 : 0;
  if (left >= right) {
    g1 = g0 + left;
  } else {
    g0 = c1;
  }
  if (g0 >= g1) g0 = g1 = 0;
  r->gap_x0 = g0;
  r->gap_x1 = g1;
}

}  // namespace

void raster_mark(Raster* r, u64 y0, u64 y1, u64 x0, u64 x1) {
  if (y0 >= y1) return;
  if (r->touched_y0 >= r->touched_y1) {
    r->touched_x0 = x0;
    r->touched_x1 = x1;
    r->touched_y0 = y0;
    r->touched_y1 = y1;
    return;
  }
  if (x0 < r->touched_x0) r->touched_x0 = x0;
  if (x1 > r->touched_x1) r->touched_x1 = x1;
  if (y0 < r->touched_y0) r->touched_y0 = y0;
  if (y1 > r->touched_y1) r->touched_y1 = y1;
}

bool raster_begin(Raster* r, u64 w, u64 h, double x, double y) {
  raster_reset(r);
  r->origin_x = x;
  r->origin_y = y;
  r->width = w;
  r->height = h;
  r->stride = w + 2;
  if (w == 0 || h == 0) {
    r->ok = 1;
    return true;
  }
  // Guard the size product against wrap-around for absurd sizes.
  if (w > (u64)1 << 30 || h > (u64)1 << 30 || raster_buffer_size(w, h) > r->capacity) {
    r->ok = 0;
    return false;
  }
  r->ok = 1;
  r->last_stride = r->stride;
  u64 need = h * r->stride;
  if (r->zeroed < need) {
    std::memset(r->cells + r->zeroed, 0, (need - r->zeroed) * sizeof(double));
    r->zeroed = need;
  }
  return true;
}

namespace {

// Whole number at or below x as an integer; a plain truncation for the
// non-negative coordinates the rasteriser clamps to.
[[gnu::always_inline]] inline i64 cell_floor(double x) { return x >= 0 && x < 9e18 ? (i64)x : (i64)num_floor(x); }
inline i64 cell_ceil(double x) {
  i64 f = cell_floor(x);
  return (double)f < x ? f + 1 : f;
}

// The cells of one row piece. Checked adds drop cells outside the row; the
// unchecked form is for pieces already known to lie inside it.
template <bool Checked>
[[gnu::always_inline]] inline void cells_add(double* row, i64 stride, i64 i0, i64 i1, double xa, double xb, double d) {
  auto add = [&](i64 i, double v) {
    if (!Checked || (i >= 0 && i < stride)) row[i] += v;
  };
  if (i1 <= i0 + 1) {
    double m = 0.5 * (xa + xb) - (double)i0;
    add(i0, d - d * m);
    add(i0 + 1, d * m);
    return;
  }
  double s = 1.0 / (xb - xa);
  double f0 = 1.0 - (xa - (double)i0);
  double a0 = 0.5 * s * f0 * f0;
  double fm = xb - (double)i1 + 1.0;
  double am = 0.5 * s * fm * fm;
  add(i0, d * a0);
  if (i1 == i0 + 2) {
    add(i0 + 1, d * (1.0 - a0 - am));
  } else {
    double a1 = s * (1.5 - (xa - (double)i0));
    add(i0 + 1, d * (a1 - a0));
    double ds = d * s;
    for (i64 i = i0 + 2; i <= i1 - 2; i++) add(i, ds);
    add(i1 - 1, d * (1.0 - (a1 + (double)(i1 - i0 - 3) * s) - am));
  }
  add(i1, d * am);
}

}  // namespace

void raster_cells(Raster* r, u64 j, double xa, double xb, double d) {
  double* row = r->cells + j * r->stride;
  i64 stride = (i64)r->stride;
  i64 i0 = cell_floor(xa);
  i64 i1 = cell_ceil(xb);
  // The piece writes cells i0 .. max(i1, i0 + 1).
  if (i0 >= 0 && i1 < stride && i0 + 1 < stride)
    cells_add<false>(row, stride, i0, i1, xa, xb, d);
  else
    cells_add<true>(row, stride, i0, i1, xa, xb, d);
}

namespace {

// One row piece whose x range [xa, xb] may reach past the raster's sides. The
// parts beyond a side are cut off and deposited at column 0 or at the width,
// each with the share of the height that its x range takes (x runs linearly
// over the piece), so the visible cells receive exactly their area.
void raster_row_piece(Raster* r, u64 j, double xa, double xb, double d, double W) {
  bool finite = xa - xa == 0 && xb - xb == 0;
  if (finite && (xa < 0 || xb > W) && xb > xa && xa < W && xb > 0) {
    double k = d / (xb - xa);
    if (xa < 0) {
      raster_cells(r, j, 0, 0, k * (0 - xa));
      d -= k * (0 - xa);
      xa = 0;
    }
    if (xb > W) {
      raster_cells(r, j, W, W, k * (xb - W));
      d -= k * (xb - W);
      xb = W;
    }
  }
  raster_cells(r, j, num_clamp(xa, 0, W), num_clamp(xb, 0, W), d);
}

}  // namespace

namespace {

// raster_edge's body, inlined into the curve loops: a call per segment would
// spill the curve's state around it.
[[gnu::always_inline]] inline void edge_add(Raster* r, double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  if (x0 != x0 || y0 != y0 || x1 != x1 || y1 != y1) return;
  double dir = 1;
  double xt = x0, yt = y0, xb = x1, yb = y1;
  if (y1 < y0) {
    dir = -1;
    xt = x1;
    yt = y1;
    xb = x0;
    yb = y0;
  }
  // Sides below 2^30 (raster_begin): the signed conversion is exact and cheaper.
  double H = (double)(i64)r->height;
  double W = (double)(i64)r->width;
  if (yb <= 0 || yt >= H) return;
  double slope = (xb - xt) / (yb - yt);
  double x = xt;
  double ys = yt;
  if (yt < 0) {
    x = xt + slope * (0 - yt);
    ys = 0;
  }
  double ye = yb < H ? yb : H;
  if (ye <= ys) return;

  // ys and ye lie in [0, H]: truncation is the floor.
  u64 row0 = (u64)ys;
  u64 row1 = num_umin((u64)cell_ceil(ye), r->height);
  if (!r->marked_whole) {
    double xe = x + slope * (ye - ys);
    double lo = num_clamp(num_min(x, xe), 0, W);
    double hi = num_clamp(num_max(x, xe), 0, W);
    u64 col0 = (u64)lo;
    u64 col1 = num_umin((u64)cell_ceil(hi) + 2, r->stride);
    raster_mark(r, row0, row1, col0, col1);
    // The row pieces step x along the edge, so the last one may end a hair
    // past the edge's far end: one column more on the left keeps the gap
    // clear of it (the right already has two).
    u64 gap_col0 = col0 > 0 ? col0 - 1 : 0;
    if (r->gap_x1 > gap_col0 && r->gap_x0 < col1) gap_narrow(r, gap_col0, col1);
  }

  double fj = (double)(i64)row0;  // j as a double
  for (u64 j = row0; j < row1; j++, fj += 1) {
    double top = fj > ys ? fj : ys;
    double bottom = fj + 1 < ye ? fj + 1 : ye;
    double dy = bottom - top;
    if (!(dy > 0)) continue;
    double xn = x + slope * dy;
    if (j < r->copy_start || j >= r->copy_end) {
      double xa = num_min(x, xn), xb = num_max(x, xn);
      if (xa >= 0 && xb <= W) {
        // Inside the raster: the cells lie in the row, no cut and no checks.
        i64 i0 = (i64)xa, i1 = (i64)xb;
        i1 += (double)i1 < xb;
        cells_add<false>(r->cells + j * r->stride, (i64)r->stride, i0, i1, xa, xb, dy * dir);
      } else {
        raster_row_piece(r, j, xa, xb, dy * dir, W);
      }
    }
    x = xn;
  }
}

}  // namespace

void raster_edge(Raster* r, double x0, double y0, double x1, double y1) { edge_add(r, x0, y0, x1, y1); }

void raster_line(Raster* r, double x0, double y0, double x1, double y1) {
  if (!r->ok || !r->cells) return;
  edge_add(r, x0 - r->origin_x, y0 - r->origin_y, x1 - r->origin_x, y1 - r->origin_y);
}

double raster_sqrt(double x) { return geom_sqrt(x); }

u64 raster_segments(double len) {
  if (len != len || len <= 0) return 1;
  // The hardware square root decides unless its result lies within a hair
  // of a whole count, where the last bits of raster_sqrt's Newton steps
  // could fall the other way; those cases (and huge or infinite lengths,
  // where raster_sqrt gives NaN) take raster_sqrt itself.
  double x = 3.5 * len;
  double n = -1;
  if (x < 1e12) {
    double s = __builtin_sqrt(x) + 1;
    n = (double)(i64)s;
    if (s - n < 1e-6 || n + 1 - s < 1e-6) n = -1;
  }
  if (n < 0) n = num_floor(raster_sqrt(x) + 1);
  if (!(n >= 1)) return 1;  // NaN from an infinite length
  if (n > (double)RASTER_MAX_SEGMENTS) return RASTER_MAX_SEGMENTS;
  return (u64)n;
}

void raster_quad(Raster* r, double x0, double y0, double cx, double cy, double x1, double y1) {
  if (!r->ok) return;
  double len = num_abs(cx - x0) + num_abs(cy - y0) + num_abs(x1 - cx) + num_abs(y1 - cy);
  u64 n = raster_segments(len);
  if (!r->cells) return;
  double ox = r->origin_x, oy = r->origin_y;
  double px = x0 - ox, py = y0 - oy;
  for (u64 i = 1; i <= n; i++) {
    double t = (double)i / (double)n;
    double u = 1 - t;
    double qx = u * u * x0 + 2 * u * t * cx + t * t * x1;
    double qy = u * u * y0 + 2 * u * t * cy + t * t * y1;
    double ex = qx - ox, ey = qy - oy;
    edge_add(r, px, py, ex, ey);
    px = ex;
    py = ey;
  }
}

void raster_cubic(Raster* r, double x0, double y0, double c1x, double c1y, double c2x, double c2y,
                  double x1, double y1) {
  if (!r->ok) return;
  double len = num_abs(c1x - x0) + num_abs(c1y - y0) + num_abs(c2x - c1x) + num_abs(c2y - c1y) +
               num_abs(x1 - c2x) + num_abs(y1 - c2y);
  u64 n = raster_segments(len);
  if (!r->cells) return;
  double ox = r->origin_x, oy = r->origin_y;
  double px = x0 - ox, py = y0 - oy;
  auto point = [&](u64 i, double* ex, double* ey) {
    double t = (double)i / (double)n;
    double u = 1 - t;
    double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    *ex = (b0 * x0 + b1 * c1x + b2 * c2x + b3 * x1) - ox;
    *ey = (b0 * y0 + b1 * c1y + b2 * c2y + b3 * y1) - oy;
  };
  // Each point is computed one segment ahead and its cell fetched while the
  // segment before it is added: the cells of a curve's rows are seldom cached.
  double ex, ey;
  point(1, &ex, &ey);
  double W = (double)(i64)r->width, H = (double)(i64)r->height;
  for (u64 i = 1; i <= n; i++) {
    double nx = 0, ny = 0;
    if (i < n) {
      point(i + 1, &nx, &ny);
      if (ny >= 0 && ny < H && nx >= 0 && nx < W) __builtin_prefetch(r->cells + (u64)ny * r->stride + (u64)nx, 1);
    }
    edge_add(r, px, py, ex, ey);
    px = ex;
    py = ey;
    ex = nx;
    ey = ny;
  }
}

// ---------------------------------------------------------------- finishing

namespace {

// Coverage of a running sum: min(|sum|, 1), without branches (interior sums
// sit at 1 give or take a rounding, which a branch would keep mispredicting).
inline double sum_coverage(double sum) {
  double v = __builtin_fabs(sum);
  return v < 1 ? v : 1;
}

}  // namespace

namespace {

// The running sum over cells [c, end) of a row, each cell becoming its
// coverage; *last moves to the last covered column + 1.
inline void finish_cells(double* row, u64 c, u64 end, double* sum_io, u64* last) {
  double sum = *sum_io;
  while (c < end) {
    if (row[c] != 0) {
      sum += row[c];
      double v = sum_coverage(sum);
      row[c] = v;
      *last = v > 0 ? c + 1 : *last;
      c++;
      continue;
    }
    // Adding a zero cell leaves the coverage as it is: a run of them takes
    // the value before it, without the chain of additions.
    double v = sum_coverage(sum);
    c = cells_fill_zero_run(row, c, end, v);
    *last = v > 0 ? c : *last;
  }
  *sum_io = sum;
}

// Carries the fill of an outline left open toward the right edge; returns
// the column where it stops.
inline u64 finish_carry(double* row, u64 c, u64 width, double sum, u64* last) {
  while (c < width && __builtin_fabs(sum) >= RASTER_CARRY_EPSILON) {
    sum += row[c];
    double v = sum_coverage(sum);
    row[c] = v;
    *last = v > 0 ? c + 1 : *last;
    c++;
  }
  return c;
}

}  // namespace

RasterRowPieces raster_row_finish_pieces(Raster* r, u64 j) {
  double* row = r->cells + j * r->stride;
  u64 start = r->touched_x0;
  u64 end = num_umax(start, num_umin(r->width, r->touched_x1));
  u64 g0 = num_umin(num_umax(r->gap_x0, start), end), g1 = num_umin(num_umax(r->gap_x1, g0), end);
  if (g1 <= g0) g0 = g1 = end;
  double sum = 0;
  u64 last = 0;
  finish_cells(row, start, g0, &sum, &last);
  double gap = sum_coverage(sum);
  finish_cells(row, g1, end, &sum, &last);
  u64 stop = finish_carry(row, end, r->width, sum, &last);
  if (g0 == g1) g0 = g1 = stop;
  return RasterRowPieces{start, g0, g1, stop, gap};
}

RasterRowSpan raster_row_finish(Raster* r, u64 j) {
  double* row = r->cells + j * r->stride;
  u64 width = r->width;
  u64 start = r->touched_x0;
  u64 last = 0;  // last covered column + 1
  double sum = 0;
  finish_cells(row, start, num_umin(width, r->touched_x1), &sum, &last);
  u64 c = finish_carry(row, num_umax(start, num_umin(width, r->touched_x1)), width, sum, &last);
  u64 first = 0;
  if (last > 0) {
    first = start;
    while (!(row[first] > 0)) first++;
  }
  return RasterRowSpan{first, last, c};
}

bool raster_shared_rows(const Raster* r, u64* a, u64* b) {
  if (r->copy_start < r->copy_end) {
    // Rows without edges must read the row they copy.
    *a = r->copy_start - 1;
    *b = r->copy_end;
  }
  *a = num_umax(*a, r->touched_y0);
  *b = num_umin(*b, r->touched_y1);
  return *a + 1 < *b;
}

void raster_forget(Raster* r, u64 stop) {
  // The finish kept to the gap inside the touched columns; a carry past
  // them wrote its cells, whatever gap was declared there.
  if (r->gap_x1 > r->touched_x1) r->gap_x1 = r->touched_x1;
  if (stop > r->touched_x1) r->touched_x1 = stop;
  raster_reset(r);
}

void raster_finish_rows(Raster* r, u64 a, u64 b) {
  if (!r->ok) return;
  r->alias_start = r->alias_end = r->alias_source = 0;
  r->gap_x0 = r->gap_x1 = 0;  // the finish fills the gap's cells too
  bool any = false;
  u64 fx0 = 0, fx1 = 0, fy0 = 0, fy1 = 0;
  if (r->touched_y0 < r->touched_y1 && r->cells) {
    bool copies = raster_shared_rows(r, &a, &b);
    u64 max_stop = 0;
    u64 y = r->touched_y0;
    while (y < r->touched_y1) {
      RasterRowSpan s = raster_row_finish(r, y);
      u64 last_row = y;
      u64 next = y + 1;
      if (copies && y == a) {
        last_row = b - 1;
        next = b;
      }
      if (s.end > s.first) {
        if (!any) {
          fx0 = s.first;
          fx1 = s.end;
          fy0 = y;
        }
        any = true;
        if (s.first < fx0) fx0 = s.first;
        if (s.end > fx1) fx1 = s.end;
        fy1 = last_row + 1;
      }
      if (s.stop > max_stop) max_stop = s.stop;
      y = next;
    }
    if (max_stop > r->touched_x1) r->touched_x1 = max_stop;
    if (copies) {
      r->alias_start = a + 1;
      r->alias_end = b;
      r->alias_source = a;
    }
  }
  r->finished = 1;
  if (any) {
    r->finished_x0 = fx0;
    r->finished_y0 = fy0;
    r->finished_x1 = fx1;
    r->finished_y1 = fy1;
  } else {
    r->finished_x0 = r->finished_y0 = r->finished_x1 = r->finished_y1 = 0;
  }
}

void raster_finish(Raster* r) { raster_finish_rows(r, 0, 0); }

namespace {

// The byte of a finished cell value, as raster_row_octets converts it.
inline u8 coverage_octet(double c) {
  if (!(c > 0)) c = 0;
  if (c > 1) c = 1;
  return (u8)(c * 255 + 0.5);
}

}  // namespace

namespace {

// Bytes of one row's columns [x0, x1) by the running sum of raster_row_finish
// (adding a zero cell leaves the sum as it is, so every cell is added);
// returns the sum at x1.
double row_octets(const double* row, u64 x0, u64 x1, u8* o) {
  double sum = 0;
  for (u64 c = x0; c < x1; c++) {
    sum += row[c];
    o[c] = coverage_octet(sum_coverage(sum));
  }
  return sum;
}

#if defined(__SSE2__)
// Two rows side by side, one in each lane: each lane's sum runs in the same
// order as the single row's, so the bytes are the same, while the two chains
// of additions overlap.
void row_pair_octets(const double* row0, const double* row1, u64 x0, u64 x1, u8* o0, u8* o1, double* sum0,
                     double* sum1) {
  const __m128d abs_mask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m128d one = _mm_set1_pd(1.0), scale = _mm_set1_pd(255.0), half = _mm_set1_pd(0.5);
  __m128d sum = _mm_setzero_pd();
  for (u64 c = x0; c < x1; c++) {
    sum = _mm_add_pd(sum, _mm_loadh_pd(_mm_load_sd(row0 + c), row1 + c));
    // min(|sum|, 1), NaN read as 1 (minpd answers its second operand).
    __m128d cov = _mm_min_pd(_mm_and_pd(sum, abs_mask), one);
    __m128i q = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(cov, scale), half));
    u32 both = (u32)_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), q));
    o0[c] = (u8)both;
    o1[c] = (u8)(both >> 8);
  }
  *sum0 = _mm_cvtsd_f64(sum);
  *sum1 = _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum));
}
#endif

// The columns past the touched ones hold 0: the carry of an open outline
// keeps the last coverage while the sum is not negligible.
void row_carry(u8* o, u64 x1, u64 w, double sum) {
  if (x1 >= w) return;
  u8 b = __builtin_fabs(sum) >= RASTER_CARRY_EPSILON ? coverage_octet(sum_coverage(sum)) : 0;
  std::memset(o + x1, b, w - x1);
}

}  // namespace

void raster_finish_octets(Raster* r, u8* out) {
  u64 w = r->width, h = r->height;
  if (!r->ok || !r->cells || r->copy_start < r->copy_end) {
    // Declared copies need the shared finish; a refused raster reads 0.
    raster_finish(r);
    for (u64 y = 0; y < h; y++) {
      if (r->ok && r->cells)
        raster_row_octets(raster_row(r, y), w, out + y * w);
      else
        std::memset(out + y * w, 0, w);
    }
    return;
  }
  u64 x0 = num_umin(r->touched_x0, w), x1 = num_umin(r->touched_x1, w);
  u64 y0 = num_umin(r->touched_y0, h), y1 = num_umin(r->touched_y1, h);
  if (x0 >= x1 || y0 >= y1) {
    std::memset(out, 0, w * h);
    raster_reset(r);
    return;
  }
  std::memset(out, 0, y0 * w);
  std::memset(out + y1 * w, 0, (h - y1) * w);
  u64 y = y0;
#if defined(__SSE2__)
  for (; y + 2 <= y1; y += 2) {
    u8* o0 = out + y * w;
    u8* o1 = o0 + w;
    std::memset(o0, 0, x0);
    std::memset(o1, 0, x0);
    double s0, s1;
    row_pair_octets(r->cells + y * r->stride, r->cells + (y + 1) * r->stride, x0, x1, o0, o1, &s0, &s1);
    row_carry(o0, x1, w, s0);
    row_carry(o1, x1, w, s1);
  }
#endif
  for (; y < y1; y++) {
    u8* o = out + y * w;
    std::memset(o, 0, x0);
    row_carry(o, x1, w, row_octets(r->cells + y * r->stride, x0, x1, o));
  }
  raster_reset(r);
}

// ---------------------------------------------------------------- reading

bool raster_ok(const Raster* r) { return r->ok != 0; }
u64 raster_width(const Raster* r) { return r->width; }
u64 raster_height(const Raster* r) { return r->height; }

namespace {

struct Box {
  u64 x0, y0, x1, y1;
};

Box raster_box(const Raster* r) {
  Box b;
  if (r->finished) {
    b = Box{r->finished_x0, r->finished_y0, r->finished_x1, r->finished_y1};
  } else {
    b = Box{r->touched_x0, r->touched_y0, r->touched_x1, r->touched_y1};
  }
  if (b.y0 >= b.y1) return Box{0, 0, 0, 0};
  b.x0 = num_umin(b.x0, r->width);
  b.x1 = num_umin(b.x1, r->width);
  b.y1 = num_umin(b.y1, r->height);
  return b;
}

}  // namespace

u64 raster_left(const Raster* r) { return raster_box(r).x0; }
u64 raster_top(const Raster* r) { return raster_box(r).y0; }
u64 raster_right(const Raster* r) { return raster_box(r).x1; }
u64 raster_bottom(const Raster* r) { return raster_box(r).y1; }

void raster_box_size(const Raster* r, u64* w, u64* h) {
  u64 left = raster_left(r), top = raster_top(r), right = raster_right(r), bottom = raster_bottom(r);
  bool empty = top >= bottom || left >= right;
  *w = empty ? 0 : right - left;
  *h = empty ? 0 : bottom - top;
}

u64 raster_row_source(const Raster* r, u64 y) {
  if (r->alias_start <= y && y < r->alias_end) return r->alias_source;
  return y;
}

bool raster_row_aliased(const Raster* r, u64 y) {
  return r->alias_start <= y && y < r->alias_end && r->alias_source < y;
}

double* raster_row(const Raster* r, u64 y) { return r->cells + raster_row_source(r, y) * r->stride; }

double raster_coverage(const Raster* r, u64 x, u64 y) {
  if (!r->ok || !r->cells || x >= r->width || y >= r->height) return 0;
  return raster_row(r, y)[x];
}

void raster_row_octets(const double* cells, u64 n, u8* out) {
  u64 i = 0;
#if defined(__SSE2__)
  // Eight cells a step; max(v, 0) answers 0 for NaN (maxpd returns its
  // second operand when either is NaN).
  const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
  const __m128d scale = _mm_set1_pd(255.0), half = _mm_set1_pd(0.5);
  auto two = [&](const double* p) {
    __m128d v = _mm_min_pd(_mm_max_pd(_mm_loadu_pd(p), zero), one);
    return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(v, scale), half));
  };
  for (; i + 8 <= n; i += 8) {
    __m128i a = _mm_unpacklo_epi64(two(cells + i), two(cells + i + 2));
    __m128i b = _mm_unpacklo_epi64(two(cells + i + 4), two(cells + i + 6));
    _mm_storel_epi64((__m128i*)(out + i), _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128()));
  }
#endif
  for (; i < n; i++) {
    double c = cells[i];
    if (!(c > 0)) c = 0;
    if (c > 1) c = 1;
    out[i] = (u8)(c * 255 + 0.5);
  }
}

void raster_touch_rect(Raster* r, u64 x0, u64 y0, u64 x1, u64 y1) {
  x1 = num_umin(x1, r->stride);
  y1 = num_umin(y1, r->height);
  if (x1 <= x0 || y1 <= y0) return;
  // Cells written directly may lie in any row: the next reset clears them all.
  r->copy_start = r->copy_end = 0;
  r->gap_x0 = r->gap_x1 = 0;
  raster_mark(r, y0, y1, x0, x1);
  if (!r->finished) {
    r->finished = 1;
    r->finished_x0 = x0;
    r->finished_y0 = y0;
    r->finished_x1 = x1;
    r->finished_y1 = y1;
  } else if (r->finished_y0 >= r->finished_y1) {
    r->finished_x0 = x0;
    r->finished_y0 = y0;
    r->finished_x1 = x1;
    r->finished_y1 = y1;
  } else {
    r->finished_x0 = num_umin(r->finished_x0, x0);
    r->finished_y0 = num_umin(r->finished_y0, y0);
    r->finished_x1 = num_umax(r->finished_x1, x1);
    r->finished_y1 = num_umax(r->finished_y1, y1);
  }
}
