// Coverage rasteriser: closed outlines of lines and quadratic and cubic
// Bezier curves become per-cell coverage 0..1 under the non-zero rule.
//
// Each cell accumulates the signed area its edges sweep; finishing a row
// takes a running sum and stores min(|sum|, 1). Work is in 64-bit floating
// point over a caller-given buffer. The raster remembers the cells it touched
// so the next use clears only those, and it can be told that a range of rows
// is identical so that only the first of them is finished.
//
// Use: raster_begin, any number of raster_line / raster_quad / raster_cubic
// forming closed outlines, raster_finish (or raster_finish_rows), then read
// through raster_row / raster_coverage or composite with canvas_fill_raster.
#pragma once
#include "lib/base/types.h"

// Most line segments a curve is cut into.
constexpr u64 RASTER_MAX_SEGMENTS = 400;
// Running sums below this end the carry of an outline left open to the right.
constexpr double RASTER_CARRY_EPSILON = 1.0 / 512.0;

// Cell (i, j) is the unit square [origin x + i, +1) x [origin y + j, +1) of
// path coordinates. Boxes below are in cells, ends exclusive; a box is empty
// when y0 >= y1.
struct Raster {
  double* cells;        // bound buffer, or a wrapped coverage buffer
  u64 capacity;         // bytes of the bound buffer; 0 when wrapped
  u64 width;
  u64 height;
  u64 stride;           // cells per row: width + 2 (width when wrapped)
  double origin_x;
  double origin_y;
  u64 ok;               // 0 after a refused raster_begin
  u64 zeroed;           // cells from the buffer's start known to be 0
  u64 last_stride;      // stride the touched box is addressed with
  u64 touched_x0, touched_y0, touched_x1, touched_y1;
  u64 finished_x0, finished_y0, finished_x1, finished_y1;  // coverage > 0
  u64 finished;         // 1 once the finished box is valid
  u64 alias_start;      // rows alias_start .. alias_end - 1 read row alias_source
  u64 alias_end;
  u64 alias_source;
  u64 copy_start;       // rows copy_start .. copy_end - 1 take no edges
  u64 copy_end;         // (declared by raster_copy_rows before the edges)
  u64 marked_whole;     // 1 after raster_mark_whole: edges skip their own marks
  u64 gap_x0;           // columns gap_x0 .. gap_x1 - 1 take no edges in any row
  u64 gap_x1;           // (declared by raster_gap_columns; empty when equal)
};

// Set-up.
void raster_init(Raster* r);
// Bytes a w x h raster needs: (w + 2) * h * 8.
u64 raster_buffer_size(u64 w, u64 h);
// The buffer must be zeroed memory of `capacity` bytes: its cells are taken
// as 0 as they are (a buffer used before must be zeroed again to be bound).
void raster_bind(Raster* r, void* buffer, u64 capacity);
// A finished raster over w * h coverage values computed elsewhere.
void raster_wrap(Raster* r, double* cells, u64 w, u64 h);

// One use. raster_begin clears what the last use touched; it returns false
// (and every later call of this use does nothing) when w x h does not fit.
bool raster_begin(Raster* r, u64 w, u64 h, double x, double y);
void raster_line(Raster* r, double x0, double y0, double x1, double y1);
void raster_quad(Raster* r, double x0, double y0, double cx, double cy, double x1, double y1);
void raster_cubic(Raster* r, double x0, double y0, double c1x, double c1y, double c2x, double c2y,
                  double x1, double y1);
void raster_finish(Raster* r);
// Finishes row a only and lets rows a + 1 .. b - 1 read it.
void raster_finish_rows(Raster* r, u64 a, u64 b);
// Finishes every row straight into w * h coverage bytes, row after row
// (what raster_finish and raster_row_octets of each row give), and empties
// the raster: its cells are not kept.
void raster_finish_octets(Raster* r, u8* out);
// Marks every cell of this use as touched, so that edges skip marking their
// own boxes: for a raster about as large as its outline (a glyph's box) and
// finished with raster_finish_octets, whose bytes stay the same; clearing
// and finishing the few untouched cells costs less than the bookkeeping of
// every edge. (A plain finish then walks every column, and cells right of
// the outline may keep a rounding residue of the running sum below 1/512.)
void raster_mark_whole(Raster* r);
// Declares, after raster_begin and before any edge, that rows a + 1 .. b - 1
// will be copies of row a (the caller knows the outline is vertical there):
// edges then leave those rows alone, and the finish of this use shares
// row a with them whatever range it is given. Nothing for a + 1 >= b.
void raster_copy_rows(Raster* r, u64 a, u64 b);
// Declares, after raster_begin and before any edge, that the outline leaves
// columns g0 .. g1 - 1 alone in every row (a rounded rectangle's sides lie
// left and right of them), so their coverage is one value per row, the
// running sum where they start. An edge that reaches into them narrows the
// gap. A compositor that finishes row by row (canvas_fill_raster_finishing)
// then neither reads, writes nor clears those cells; raster_finish fills
// them as any other cells.
void raster_gap_columns(Raster* r, u64 g0, u64 g1);

// Reading.
bool raster_ok(const Raster* r);
u64 raster_width(const Raster* r);
u64 raster_height(const Raster* r);
// The box to composite: the finished box once finished, else the touched box;
// all 0 when empty; left and right capped at the width, bottom at the height.
u64 raster_left(const Raster* r);
u64 raster_top(const Raster* r);
u64 raster_right(const Raster* r);
u64 raster_bottom(const Raster* r);
// The box's width and height, both 0 when it is empty.
void raster_box_size(const Raster* r, u64* w, u64* h);
// 0 outside the raster or when not ok; an aliased row reads its source row.
double raster_coverage(const Raster* r, u64 x, u64 y);
double* raster_row(const Raster* r, u64 y);
u64 raster_row_source(const Raster* r, u64 y);
// True when row y repeats an earlier row (alias start <= y < end, source < y).
bool raster_row_aliased(const Raster* r, u64 y);

// Coverage as bytes: trunc(c * 255 + 0.5) of each of n cells, c clamped to
// 0..1 and NaN read as 0.
void raster_row_octets(const double* cells, u64 n, u8* out);

// Declares a box of cells as written and finished, for coverage stored
// straight into a wrapped or bound buffer.
void raster_touch_rect(Raster* r, u64 x0, u64 y0, u64 x1, u64 y1);
