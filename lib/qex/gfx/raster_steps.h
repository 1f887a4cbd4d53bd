// The rasteriser's internal steps, exposed for its tests.
#pragma once
#include "lib/qex/gfx/raster.h"

struct RasterRowSpan {
  u64 first;  // first column with coverage above 0 (0 when none)
  u64 end;    // last such column + 1 (0 when none)
  u64 stop;   // column where finishing stopped
};

// Clears the touched box and forgets the finish and the alias rows.
void raster_reset(Raster* r);
// Grows the touched box (rows y0..y1, columns x0..x1, ends exclusive).
void raster_mark(Raster* r, u64 y0, u64 y1, u64 x0, u64 x1);
// One edge in raster coordinates (origin already subtracted).
void raster_edge(Raster* r, double x0, double y0, double x1, double y1);
// The area of one row piece between xa <= xb with signed height d.
void raster_cells(Raster* r, u64 j, double xa, double xb, double d);
// Line segments for a curve whose control polygon has L1 length `len`.
u64 raster_segments(double len);
// Eight Newton steps from a power of two; 0 for NaN and x <= 0.
double raster_sqrt(double x);
RasterRowSpan raster_row_finish(Raster* r, u64 j);

// One row finished around the gap columns: cells [x0, g0) and [g1, stop)
// hold coverage, columns [g0, g1) have coverage `gap` and their cells are
// left 0. Without a gap g0 = g1 = stop.
struct RasterRowPieces {
  u64 x0;
  u64 g0;
  u64 g1;
  u64 stop;
  double gap;
};
RasterRowPieces raster_row_finish_pieces(Raster* r, u64 j);
// The rows finish_rows(r, a, b) shares: with copies, rows a + 1 .. b - 1
// read row a (after the declared copy rows and the touched rows are taken
// into account); false when there are none.
bool raster_shared_rows(const Raster* r, u64* a, u64* b);
// Forgets a raster whose cells a row-by-row compositor finished: clears the
// cells it wrote (the touched box grown to `stop`, gap columns excepted) and
// leaves the raster empty, as raster_begin would find it.
void raster_forget(Raster* r, u64 stop);
