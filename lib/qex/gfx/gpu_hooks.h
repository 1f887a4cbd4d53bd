// Where the drawing routines hand their work to a GPU renderer. No code of
// this program attaches a renderer to a canvas, so gpu_hook_for_canvas sees
// null and every routine takes its CPU path; the renderer connects here.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"

struct Canvas;
struct GpuContext;
struct Raster;

// The renderer drawing for the canvas, or null for CPU drawing.
GpuContext* gpu_hook_for_canvas(const Canvas* c);
void gpu_hook_fill_rect(GpuContext* g, Colour colour, double x0, double y0, double x1, double y1);
// Filled (stroke <= 0) or a ring of width stroke; one colour or a gradient along (dx, dy).
void gpu_hook_rrect(GpuContext* g, Colour c0, Colour c1, bool gradient, double x, double y, double w, double h,
                    double radius, double stroke, double dx, double dy);
void gpu_hook_fill_raster(GpuContext* g, const Raster* raster, i64 x, i64 y, Colour colour);
void gpu_hook_shadow(GpuContext* g, Colour colour, double x, double y, double w, double h, double radius,
                     double lift, double blur);
void gpu_hook_layer_composite(GpuContext* g, const u8* pixels, u64 stride, u64 w, u64 h, i64 x0, i64 y0, i64 x1,
                              i64 y1);
// Brings a box of the renderer's target into the canvas pixels and detaches
// the renderer so that CPU drawing follows; write-back re-attaches it and
// uploads the box.
void gpu_hook_read_back(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1);
void gpu_hook_write_back(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1);
