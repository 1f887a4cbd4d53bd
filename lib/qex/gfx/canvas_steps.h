// The canvas's compositing building blocks, exposed for its tests and for
// the effects that write canvas rows directly.
#pragma once
#include "lib/qex/gfx/canvas.h"

constexpr u64 CANVAS_RUNS = 64;
constexpr u64 CANVAS_RUNS_UNUSABLE = CANVAS_RUNS + 1;

// Equal-coverage runs of one raster row, columns relative to the first cell
// of the span they were built from.
struct CanvasRun {
  u32 start;
  u32 end;  // exclusive
  double coverage;
};

struct RunList {
  u64 count;  // CANVAS_RUNS_UNUSABLE marks a list that cannot be used
  CanvasRun runs[CANVAS_RUNS];
};

// Counts one draw skipped for an attached GPU renderer.
void canvas_count_gpu_skip();

// Byte / 255 for every byte, the exact quotient.
struct CanvasUnitTable {
  double v[256];
};
constexpr CanvasUnitTable canvas_unit_table() {
  CanvasUnitTable t{};
  for (int i = 0; i < 256; i++) t.v[i] = i / 255.0;
  return t;
}
inline constexpr CanvasUnitTable CANVAS_UNIT_TABLE = canvas_unit_table();
inline constexpr const double* CANVAS_UNIT = CANVAS_UNIT_TABLE.v;

// The pixel word of an opaque colour: bytes R, G, B, 255.
inline u32 canvas_opaque_word(Colour c) {
  return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16) | 0xFF000000u;
}

// trunc(v * 255 + 0.5) clamped to 0..255; NaN gives 0.
u8 canvas_to_octet(double v);
// Blend of source s over backdrop b, both 0..1, in the given mode.
double canvas_blend_channel(u32 mode, double s, double b);
// Premultiplied source-over of a straight colour with its own alpha, in
// integers, rounded half up.
void canvas_over_int(u8* pixel, Colour colour);
// An opaque colour (channels 0..1) with coverage k; no blend mode.
void canvas_over_px(u8* pixel, double r, double g, double b, double k);

// Runs of [cells, cells + n): a cell <= 0 starts nothing; with join_full set
// a full cell starts a run of full cells (they blend alike in normal mode),
// any other value a run of exactly equal values. More than 64 runs make the
// list unusable.
void canvas_row_runs(RunList* list, const double* cells, u64 n, bool join_full);
// Source-over of a translucent colour on n whole pixels, each exactly as
// canvas_over_int would blend it.
void canvas_span_over_int(u32* px, u64 n, Colour colour);
// The same word in n pixels (an opaque colour's whole-pixel span).
void canvas_span_store(u32* px, u64 n, u32 word);
// row[i] is the pixel of cell i.
void canvas_fill_runs(const Canvas* c, u32* row, const RunList* list, Colour colour, u32 opaque_value,
                      bool opaque);
void canvas_fill_row(const Canvas* c, u32* row, const double* cells, u64 n, Colour colour, u32 opaque_value,
                     bool opaque);
