// Where the drawing routines hand their work to a GPU renderer. The renderer
// sits above the graphics core and installs its functions here when it is
// set up (gpu_hooks_set, called by gpu_context_init); no code of this program
// sets one up or attaches one to a canvas, so gpu_hook_for_canvas sees null
// and every routine takes its processor path.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"

struct Canvas;
struct GpuContext;
struct Raster;

struct GpuHooks {
  void (*fill_rect)(GpuContext* g, Colour colour, double x0, double y0, double x1, double y1);
  void (*rrect)(GpuContext* g, Colour c0, Colour c1, bool gradient, double x, double y, double w, double h,
                double radius, double stroke, double dx, double dy);
  void (*fill_raster)(GpuContext* g, const Raster* raster, i64 x, i64 y, Colour colour);
  void (*shadow)(GpuContext* g, Colour colour, double x, double y, double w, double h, double radius, double lift,
                 double blur);
  void (*layer_composite)(GpuContext* g, const u8* pixels, u64 stride, u64 w, u64 h, i64 x0, i64 y0, i64 x1, i64 y1);
  void (*read_back)(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1);
  void (*write_back)(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1);
  // The glyph atlas, for the text code: the key is eight words.
  const void* (*atlas_find)(GpuContext* g, const u64* key);
  const void* (*atlas_insert)(GpuContext* g, const u64* key, const Raster* raster, i64 rx, i64 ry, i64 px, i64 py);
  void (*draw_glyph)(GpuContext* g, const void* entry, i64 x, i64 y, Colour colour, bool gradient, double top,
                     double bottom, Colour colour1);
};

void gpu_hooks_set(const GpuHooks* hooks);

// The renderer drawing for the canvas, or null for processor drawing.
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
// the renderer so that processor drawing follows; write-back re-attaches it
// and uploads the box. Without installed hooks they only detach and attach.
void gpu_hook_read_back(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1);
void gpu_hook_write_back(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1);
// Null, null and nothing without installed hooks.
const void* gpu_hook_atlas_find(GpuContext* g, const u64* key);
const void* gpu_hook_atlas_insert(GpuContext* g, const u64* key, const Raster* raster, i64 rx, i64 ry, i64 px,
                                  i64 py);
void gpu_hook_draw_glyph(GpuContext* g, const void* entry, i64 x, i64 y, Colour colour, bool gradient, double top,
                         double bottom, Colour colour1);
