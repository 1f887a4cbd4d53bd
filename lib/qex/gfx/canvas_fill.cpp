// Index of this file
// - the memo of the last blend
// - rows and run lists of a raster
// - rectangle fill
// - raster compositing
//
// The fast paths here give exactly the pixels that blending every pixel on
// its own (canvas_plot) would give: whole opaque spans are stored as words,
// identical raster rows reuse one list of equal-coverage runs, the memo
// skips repeating a blend of the same old pixel at the same coverage, and
// full coverage of a translucent colour takes the integer path.

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/canvas_pixel.h"
#include "lib/qex/gfx/canvas_steps.h"
#include "lib/qex/gfx/cell_scan.h"
#include "lib/qex/gfx/numeric.h"
#include "lib/qex/gfx/raster.h"
#include "lib/qex/gfx/raster_steps.h"

// ---------------------------------------------------------------- the memo

namespace {

// The last blended pixel's old word, its coverage and its new word.
struct Memo {
  u32 old_word;
  u32 new_word;
  double coverage;
};

constexpr Memo MEMO_EMPTY = {0, 0, -1};

// Every coverage above 1 blends as 1, and in normal mode every full
// coverage blends alike: such coverages meet the memo as 1.
inline double memo_coverage(const Canvas* c, double coverage) {
  if (coverage > 1 || (coverage >= CANVAS_FULL && c->blend_mode == CANVAS_BLEND_NORMAL)) return 1;
  return coverage;
}

inline void blend_memo(const Canvas* c, u32* px, Colour colour, double coverage, Memo* m) {
  coverage = memo_coverage(c, coverage);
  u32 old = *px;
  if (old == m->old_word && coverage == m->coverage) {
    *px = m->new_word;
    return;
  }
  pixel_blend(c, (u8*)px, colour, coverage);
  m->old_word = old;
  m->coverage = coverage;
  m->new_word = *px;
}

// An opaque colour at partial coverage k, through the memo: the edge rows of
// a shape meet the same old pixel at the same coverage again and again.
inline void over_opaque(u32* px, Colour colour, double k, Memo* m) {
  u32 old = *px;
  if (old == m->old_word && k == m->coverage) {
    *px = m->new_word;
    return;
  }
  pixel_over_px((u8*)px, CANVAS_UNIT[(colour >> 16) & 0xFF], CANVAS_UNIT[(colour >> 8) & 0xFF],
                 CANVAS_UNIT[colour & 0xFF], k);
  m->old_word = old;
  m->coverage = k;
  m->new_word = *px;
}

// Blends of an opaque colour at partial coverage, kept across rows and
// draws: text composites the same few coverages (a glyph's edges, drawn
// again in every label that has it) over the same backdrop again and again.
// A slot answers only for its own colour, old word and coverage, so a hit
// gives the word pixel_over_px would give; zeroed slots never match, since
// only coverages above 0 are looked up.
struct BlendSlot {
  u32 colour;
  u32 old_word;
  u32 new_word;
  double coverage;
};
constexpr u64 BLEND_SLOT_BITS = 10;
BlendSlot g_blend_slots[1ull << BLEND_SLOT_BITS];

inline void over_opaque_kept(u32* px, Colour colour, double k, Memo* m) {
  u32 old = *px;
  if (old == m->old_word && k == m->coverage) {
    *px = m->new_word;
    return;
  }
  u64 bits;
  std::memcpy(&bits, &k, sizeof bits);
  u64 h = (bits ^ ((u64)old << 32 | colour)) * 0x9E3779B97F4A7C15ull;
  BlendSlot& s = g_blend_slots[h >> (64 - BLEND_SLOT_BITS)];
  if (s.old_word == old && s.coverage == k && s.colour == colour) {
    *px = s.new_word;
  } else {
    pixel_over_px((u8*)px, CANVAS_UNIT[(colour >> 16) & 0xFF], CANVAS_UNIT[(colour >> 8) & 0xFF],
                   CANVAS_UNIT[colour & 0xFF], k);
    s = {colour, old, *px, k};
  }
  m->old_word = old;
  m->coverage = k;
  m->new_word = *px;
}

}  // namespace

// ---------------------------------------------------------------- rows and runs

namespace {

// Appends the runs of cells [from, n), their columns counted from `base`.
void row_runs_append(RunList* list, const double* cells, u64 from, u64 n, u64 base, bool join_full) {
  if (list->count > CANVAS_RUNS) return;
  u64 i = from;
  while (i < n) {
    double v = cells[i];
    if (!(v > 0)) {
      i++;
      continue;
    }
    if (list->count == CANVAS_RUNS) {
      list->count = CANVAS_RUNS_UNUSABLE;
      return;
    }
    u64 start = i++;
    if (join_full && v >= CANVAS_FULL) {
      i = cells_at_least_run_end(cells, i, n, CANVAS_FULL);
    } else {
      while (i < n && cells[i] == v) i++;
    }
    list->runs[list->count++] = CanvasRun{(u32)(start - base), (u32)(i - base), v};
  }
}

}  // namespace

void canvas_row_runs(RunList* list, const double* cells, u64 n, bool join_full) {
  list->count = 0;
  row_runs_append(list, cells, 0, n, 0, join_full);
}

namespace {

// In normal mode a coverage below this leaves every byte as it was: the
// blend moves a channel by at most 255 * k < 0.004 of an octet before it is
// rounded to the nearest one. Finished rows carry such residues (1e-16)
// where an outline's inside winds back to 0, as in the hole of a stroked
// ring, whose runs are then skipped instead of blended pixel by pixel.
constexpr double NO_INK = 1.0 / 65536;

inline bool leaves_pixels(const Canvas* c, double coverage) {
  return coverage < NO_INK && c->blend_mode == CANVAS_BLEND_NORMAL;
}

// The runs of one row, each partial run with a memo of its own that lasts
// from row to row: a shape's side columns meet the same backdrop at the same
// coverage down the whole straight part.
// n pixels at one coverage above 0.
inline void fill_run(const Canvas* c, u32* px, u64 n, double coverage, Colour colour, u32 opaque_value, bool opaque,
                     Memo* memo) {
  if (leaves_pixels(c, coverage)) return;
  if (opaque && coverage >= CANVAS_FULL) {
    canvas_span_store(px, n, opaque_value);
  } else if (coverage >= CANVAS_FULL && c->blend_mode == CANVAS_BLEND_NORMAL && (colour >> 24) != 0) {
    canvas_span_over_int(px, n, colour);
  } else if (opaque) {
    for (u64 i = 0; i < n; i++) over_opaque(px + i, colour, coverage, memo);
  } else {
    for (u64 i = 0; i < n; i++) blend_memo(c, px + i, colour, coverage, memo);
  }
}

void fill_runs_memo(const Canvas* c, u32* row, const RunList* list, Colour colour, u32 opaque_value, bool opaque,
                    Memo* memos) {
  for (u64 k = 0; k < list->count && k < CANVAS_RUNS; k++) {
    const CanvasRun run = list->runs[k];
    fill_run(c, row + run.start, run.end - run.start, run.coverage, colour, opaque_value, opaque, &memos[k]);
  }
}

}  // namespace

void canvas_fill_runs(const Canvas* c, u32* row, const RunList* list, Colour colour, u32 opaque_value,
                      bool opaque) {
  Memo memos[CANVAS_RUNS];
  for (Memo& m : memos) m = MEMO_EMPTY;
  fill_runs_memo(c, row, list, colour, opaque_value, opaque, memos);
}

void canvas_fill_row(const Canvas* c, u32* row, const double* cells, u64 n, Colour colour, u32 opaque_value,
                     bool opaque) {
  Memo memo = MEMO_EMPTY;
  if (opaque) {
    for (u64 i = 0; i < n;) {
      double v = cells[i];
      if (v >= CANVAS_FULL) {
        u64 end = cells_at_least_run_end(cells, i + 1, n, CANVAS_FULL);
        canvas_span_store(row + i, end - i, opaque_value);
        i = end;
        continue;
      }
      if (v > 0) over_opaque_kept(row + i, colour, v, &memo);
      i++;
    }
    return;
  }
  bool spans = c->blend_mode == CANVAS_BLEND_NORMAL && (colour >> 24) != 0;
  for (u64 i = 0; i < n;) {
    double v = cells[i];
    if (spans && v >= CANVAS_FULL) {
      u64 end = cells_at_least_run_end(cells, i + 1, n, CANVAS_FULL);
      canvas_span_over_int(row + i, end - i, colour);
      i = end;
      continue;
    }
    if (v > 0) blend_memo(c, row + i, colour, v, &memo);
    i++;
  }
}

// ---------------------------------------------------------------- rectangle fill

namespace {

// A whole-pixel span in normal mode without a mask: an opaque colour is
// stored, a translucent one blended in integers (the full-coverage blend).
void fill_span(u32* px, u64 n, Colour colour) {
  u32 a = colour >> 24;
  if (a == 255) {
    canvas_span_store(px, n, canvas_opaque_word(colour));
    return;
  }
  if (a == 0) return;
  u32 old = ~px[0], fresh = 0;
  for (u64 i = 0; i < n; i++) {
    if (px[i] != old) {
      old = px[i];
      pixel_over_int((u8*)(px + i), colour);
      fresh = px[i];
    } else {
      px[i] = fresh;
    }
  }
}

}  // namespace

void canvas_fill_rect(const Canvas* c, Colour colour, double x0, double y0, double x1, double y1) {
  if (!c->valid || !(x1 > x0) || !(y1 > y0)) return;
  if (c->gpu) {
    canvas_count_gpu_skip();
    return;
  }
  u64 d = c->clip_depth;
  if (c->clip_x0[d] > x0) x0 = c->clip_x0[d];
  if (c->clip_y0[d] > y0) y0 = c->clip_y0[d];
  if (c->clip_x1[d] < x1) x1 = c->clip_x1[d];
  if (c->clip_y1[d] < y1) y1 = c->clip_y1[d];
  if (!(x1 > x0) || !(y1 > y0)) return;

  u64 W = c->width, H = c->height;
  u64 cx0 = canvas_floor_index(x0, W), cx1 = canvas_ceil_index(x1, W);
  u64 ry0 = canvas_floor_index(y0, H), ry1 = canvas_ceil_index(y1, H);
  u64 ix0 = canvas_ceil_index(x0, W), ix1 = canvas_floor_index(x1, W);
  u64 iy0 = canvas_ceil_index(y0, H), iy1 = canvas_floor_index(y1, H);
  // Whole interior spans are written directly when neither a mask nor a
  // blend mode is in force; the result is the per-pixel blend's.
  bool spans = !c->clip_mask[d] && c->blend_mode == CANVAS_BLEND_NORMAL && ix1 > ix0;

  for (u64 r = ry0; r < ry1; r++) {
    double cy = canvas_overlap((double)r, (double)r + 1, y0, y1);
    if (cy <= 0) continue;
    bool interior_row = spans && r >= iy0 && r < iy1;
    u32* row = (u32*)c->pixels + r * W;
    for (u64 q = cx0; q < cx1;) {
      if (interior_row && q == ix0) {
        fill_span(row + ix0, ix1 - ix0, colour);
        q = ix1;
        continue;
      }
      double cx = canvas_overlap((double)q, (double)q + 1, x0, x1);
      if (cx > 0) canvas_blend_masked(c, q, r, colour, cx * cy);
      q++;
    }
  }
}

// ---------------------------------------------------------------- raster compositing

namespace {

void plot_cells(const Canvas* c, const double* cells, u64 from, u64 to, i64 x, u64 Y, Colour colour) {
  for (u64 i = from; i < to; i++) {
    if (cells[i] > 0) canvas_plot(c, (u64)(x + (i64)i), Y, colour, cells[i]);
  }
}

}  // namespace

void canvas_fill_raster(const Canvas* c, const Raster* raster, i64 x, i64 y, Colour colour) {
  if (!c->valid) return;
  if (c->gpu) {
    canvas_count_gpu_skip();
    return;
  }
  u64 L = raster_left(raster), R = raster_right(raster);
  u64 T = raster_top(raster), B = raster_bottom(raster);
  if (L >= R || T >= B) return;
  u64 W = c->width, H = c->height;
  u64 d = c->clip_depth;

  // The block of whole pixels inside the clip level; empty under a mask.
  u64 fx0 = canvas_ceil_index(c->clip_x0[d], W), fx1 = canvas_floor_index(c->clip_x1[d], W);
  u64 fy0 = canvas_ceil_index(c->clip_y0[d], H), fy1 = canvas_floor_index(c->clip_y1[d], H);
  if (c->clip_mask[d]) fx0 = fx1 = fy0 = fy1 = 0;

  bool opaque = (colour >> 24) == 255 && c->blend_mode == CANVAS_BLEND_NORMAL;
  u32 opaque_value = canvas_opaque_word(colour);

  // The raster's cells [lo, hi) fall on whole pixels inside the clip.
  i64 lo = num_imax((i64)L, (i64)fx0 - x);
  if (lo > (i64)R) lo = (i64)R;
  i64 hi = (i64)fx1 - x < (i64)R ? (i64)fx1 - x : (i64)R;
  if (hi < lo) hi = lo;

  RunList runs;
  runs.count = CANVAS_RUNS_UNUSABLE;
  Memo memos[CANVAS_RUNS];
  for (u64 j = T; j < B; j++) {
    u64 Y = (u64)(y + (i64)j);
    if (Y >= H) continue;
    const double* cells = raster_row(raster, j);
    if (Y < fy0 || Y >= fy1) {
      plot_cells(c, cells, L, R, x, Y, colour);
      continue;
    }
    plot_cells(c, cells, L, (u64)lo, x, Y, colour);
    plot_cells(c, cells, (u64)hi, R, x, Y, colour);
    if (hi <= lo) continue;
    u32* row = (u32*)c->pixels + Y * W + (u64)(x + lo);
    u64 n = (u64)(hi - lo);
    if (raster_row_aliased(raster, j) && runs.count < CANVAS_RUNS_UNUSABLE) {
      fill_runs_memo(c, row, &runs, colour, opaque_value, opaque, memos);
    } else {
      canvas_fill_row(c, row, cells + lo, n, colour, opaque_value, opaque);
      // Full cells join one run whenever they blend alike (normal mode).
      if (raster_row_aliased(raster, j + 1)) {
        canvas_row_runs(&runs, cells + lo, n, c->blend_mode == CANVAS_BLEND_NORMAL);
        for (u64 k = 0; k < runs.count && k < CANVAS_RUNS; k++) memos[k] = MEMO_EMPTY;
      }
    }
  }
}

// ---------------------------------------------------------------- finishing while compositing

namespace {

// A piece of a finished row: cells [from, to) of `cells`, or, without
// cells, every column at coverage v.
struct RowPiece {
  u64 from;
  u64 to;
  const double* cells;
  double v;
};

// Where a row's pixels go: columns [lo, hi) of the raster are whole pixels
// inside the clip when `fast`; the others are plotted one by one.
struct RowTarget {
  const Canvas* c;
  u32* row;  // pixel of raster column 0 (valid for [lo, hi) only)
  i64 x;
  u64 Y;
  bool fast;
  u64 lo, hi;
  Colour colour;
  u32 opaque_value;
  bool opaque;
};

void plot_piece(const RowTarget& t, const RowPiece& p, u64 from, u64 to) {
  if (from >= to) return;
  if (p.cells) {
    plot_cells(t.c, p.cells, from, to, t.x, t.Y, t.colour);
  } else if (p.v > 0) {
    for (u64 i = from; i < to; i++) canvas_plot(t.c, (u64)(t.x + (i64)i), t.Y, t.colour, p.v);
  }
}

// The part of a piece inside [lo, hi) (empty outside the fast rows).
inline void piece_inside(const RowTarget& t, const RowPiece& p, u64* in0, u64* in1) {
  u64 a = p.from, b = p.from;
  if (t.fast) {
    a = num_umin(num_umax(p.from, t.lo), p.to);
    b = num_umax(num_umin(p.to, t.hi), a);
  }
  *in0 = a;
  *in1 = b;
}

// Plots the piece's columns outside [lo, hi); returns the part inside.
inline void plot_outside(const RowTarget& t, const RowPiece& p, u64* in0, u64* in1) {
  piece_inside(t, p, in0, in1);
  if (*in0 > p.from || *in1 < p.to) {
    plot_piece(t, p, p.from, *in0);
    plot_piece(t, p, *in1, p.to);
  }
}

inline void composite_piece(const RowTarget& t, const RowPiece& p) {
  u64 a, b;
  plot_outside(t, p, &a, &b);
  if (b <= a) return;
  if (p.cells) {
    canvas_fill_row(t.c, t.row + a, p.cells + a, b - a, t.colour, t.opaque_value, t.opaque);
  } else if (p.v > 0) {
    Memo memo = MEMO_EMPTY;
    fill_run(t.c, t.row + a, b - a, p.v, t.colour, t.opaque_value, t.opaque, &memo);
  }
}

// Joins touching runs of full coverage: in normal mode they blend alike, and
// one span costs less than one per piece (a row's cells, gap and cells).
void join_full_runs(RunList* runs) {
  u64 m = 0;
  for (u64 k = 0; k < runs->count; k++) {
    const CanvasRun run = runs->runs[k];
    if (m > 0 && runs->runs[m - 1].end == run.start && runs->runs[m - 1].coverage >= CANVAS_FULL &&
        run.coverage >= CANVAS_FULL) {
      runs->runs[m - 1].end = run.end;
      continue;
    }
    runs->runs[m++] = run;
  }
  runs->count = m;
}

// One row's pieces, all of them inside [lo, hi), in normal mode with a colour
// whose full coverage is a span (opaque or translucent, not clear): the full
// cells of touching pieces go out as one span, the others blend one by one
// as canvas_fill_row and fill_run blend them.
void composite_joined(const RowTarget& t, const RowPiece* pieces, u64 n) {
  Memo memo = MEMO_EMPTY;
  u64 s0 = 0, s1 = 0;  // the pending full span
  auto flush = [&]() {
    if (s1 <= s0) return;
    if (t.opaque) canvas_span_store(t.row + s0, s1 - s0, t.opaque_value);
    else canvas_span_over_int(t.row + s0, s1 - s0, t.colour);
  };
  auto full = [&](u64 a, u64 b) {
    if (s1 > s0 && s1 == a) {
      s1 = b;
      return;
    }
    flush();
    s0 = a;
    s1 = b;
  };
  auto partial = [&](u64 i, double v) {
    if (t.opaque) over_opaque(t.row + i, t.colour, v, &memo);
    else blend_memo(t.c, t.row + i, t.colour, v, &memo);
  };
  for (u64 m = 0; m < n; m++) {
    const RowPiece& p = pieces[m];
    if (!p.cells) {
      if (p.v >= CANVAS_FULL) {
        full(p.from, p.to);
      } else if (p.v > 0 && !leaves_pixels(t.c, p.v)) {
        for (u64 i = p.from; i < p.to; i++) partial(i, p.v);
      }
      continue;
    }
    for (u64 i = p.from; i < p.to;) {
      double v = p.cells[i];
      if (v >= CANVAS_FULL) {
        u64 end = cells_at_least_run_end(p.cells, i + 1, p.to, CANVAS_FULL);
        full(i, end);
        i = end;
        continue;
      }
      if (v > 0) partial(i, v);
      i++;
    }
  }
  flush();
}

// The run list of the fast part of a row's pieces, columns from lo; false
// when it cannot be used.
bool pieces_runs(const RowTarget& t, const RowPiece* pieces, u64 n, bool join_full, RunList* runs) {
  runs->count = 0;
  for (u64 k = 0; k < n; k++) {
    const RowPiece& p = pieces[k];
    u64 in0, in1;
    piece_inside(t, p, &in0, &in1);
    if (in1 <= in0) continue;
    if (p.cells) {
      row_runs_append(runs, p.cells, in0, in1, t.lo, join_full);
    } else if (p.v > 0) {
      if (runs->count >= CANVAS_RUNS) runs->count = CANVAS_RUNS_UNUSABLE;
      if (runs->count == CANVAS_RUNS_UNUSABLE) break;
      runs->runs[runs->count++] = CanvasRun{(u32)(in0 - t.lo), (u32)(in1 - t.lo), p.v};
    }
  }
  if (runs->count >= CANVAS_RUNS_UNUSABLE) return false;
  if (join_full) join_full_runs(runs);
  return true;
}

// The pieces of a finished row: cells left of the gap, the gap, cells right of it.
u64 row_pieces(const RasterRowPieces& rp, const double* cells, RowPiece* out) {
  u64 n = 0;
  if (rp.g0 > rp.x0) out[n++] = RowPiece{rp.x0, rp.g0, cells, 0};
  if (rp.g1 > rp.g0) out[n++] = RowPiece{rp.g0, rp.g1, nullptr, rp.gap};
  if (rp.stop > rp.g1) out[n++] = RowPiece{rp.g1, rp.stop, cells, 0};
  return n;
}

}  // namespace

void canvas_fill_raster_finishing(const Canvas* c, Raster* raster, i64 x, i64 y, Colour colour) {
  if (!c->valid || c->gpu || !raster->ok || !raster->cells || raster->touched_y0 >= raster->touched_y1) {
    raster_finish(raster);
    canvas_fill_raster(c, raster, x, y, colour);
    return;
  }
  u64 W = c->width, H = c->height;
  u64 d = c->clip_depth;
  u64 fx0 = canvas_ceil_index(c->clip_x0[d], W), fx1 = canvas_floor_index(c->clip_x1[d], W);
  u64 fy0 = canvas_ceil_index(c->clip_y0[d], H), fy1 = canvas_floor_index(c->clip_y1[d], H);
  if (c->clip_mask[d]) fx0 = fx1 = fy0 = fy1 = 0;

  RowTarget t;
  t.c = c;
  t.x = x;
  t.colour = colour;
  t.opaque = (colour >> 24) == 255 && c->blend_mode == CANVAS_BLEND_NORMAL;
  t.opaque_value = canvas_opaque_word(colour);
  const bool joinable = c->blend_mode == CANVAS_BLEND_NORMAL && (colour >> 24) != 0;
  // Raster columns [lo, hi) fall on whole pixels inside the clip.
  i64 lo = num_imax(0, (i64)fx0 - x), hi = num_imax(lo, (i64)fx1 - x);
  t.lo = (u64)lo;
  t.hi = (u64)hi;
  u32* pixels = (u32*)c->pixels;

  u64 a = 0, b = 0;
  bool copies = raster_shared_rows(raster, &a, &b);
  u64 stop = 0;
  for (u64 j = raster->touched_y0; j < raster->touched_y1; j++) {
    const double* cells = raster->cells + j * raster->stride;
    RasterRowPieces rp = raster_row_finish_pieces(raster, j);
    stop = num_umax(stop, rp.stop);
    RowPiece pieces[3];
    u64 n = row_pieces(rp, cells, pieces);
    // The next row's cells and pixels at both ends, fetched while this one is composited.
    i64 next_y = y + (i64)j + 1, next_x = x + (i64)rp.x0, next_end = x + (i64)rp.stop;
    if (n > 0 && j + 1 < raster->touched_y1) {
      __builtin_prefetch(cells + raster->stride + rp.x0, 1);
      __builtin_prefetch(cells + raster->stride + rp.stop - 1, 1);
      if (next_y >= 0 && (u64)next_y < H && next_x >= 0 && next_end <= (i64)W) {
        const u32* next = pixels + (u64)next_y * W;
        __builtin_prefetch(next + next_x, 1);
        __builtin_prefetch(next + next_end - 1, 1);
      }
    }
    u64 last = copies && j == a ? b : j + 1;  // this row and the rows that copy it
    for (u64 k = j; k < last; k++) {
      t.Y = (u64)(y + (i64)k);
      if (t.Y >= H) continue;
      t.fast = t.Y >= fy0 && t.Y < fy1 && hi > lo;
      t.row = pixels + t.Y * W + x;
      bool whole = t.fast && joinable;
      for (u64 m = 0; m < n && whole; m++) whole = pieces[m].from >= t.lo && pieces[m].to <= t.hi;
      if (whole) {
        composite_joined(t, pieces, n);
      } else {
        for (u64 m = 0; m < n; m++) composite_piece(t, pieces[m]);
      }
      if (k + 1 == last || !t.fast) continue;
      // The copies of a row inside the clip go through one run list, the
      // partial runs each with a memo that lasts down the rows.
      RunList runs;
      if (!pieces_runs(t, pieces, n, c->blend_mode == CANVAS_BLEND_NORMAL, &runs)) continue;
      Memo memos[CANVAS_RUNS];
      for (u64 q = 0; q < runs.count; q++) memos[q] = MEMO_EMPTY;
      bool inside = true;
      for (u64 m = 0; m < n; m++) {
        u64 in0, in1;
        piece_inside(t, pieces[m], &in0, &in1);
        inside = inside && in0 == pieces[m].from && in1 == pieces[m].to;
      }
      for (k++; k < last; k++) {
        t.Y = (u64)(y + (i64)k);
        if (t.Y >= H || t.Y >= fy1) break;
        t.row = pixels + t.Y * W + x;
        // The side pixels of the rows ahead: each row starts on lines of its own.
        if (runs.count > 0 && t.Y + 2 < H) {
          const u32* ahead = t.row + 2 * W + lo;
          __builtin_prefetch(ahead + runs.runs[0].start, 1);
          __builtin_prefetch(ahead + runs.runs[runs.count - 1].end - 1, 1);
        }
        if (!inside) {
          u64 in0, in1;
          for (u64 m = 0; m < n; m++) plot_outside(t, pieces[m], &in0, &in1);
        }
        fill_runs_memo(c, t.row + lo, &runs, colour, t.opaque_value, t.opaque, memos);
      }
      k--;  // the rows past the clip's whole pixels or the canvas, if any, go piece by piece
    }
    j = last - 1;
  }
  raster_forget(raster, stop);
}
