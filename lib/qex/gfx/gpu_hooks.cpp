// The renderer's functions once installed; until then the hand-over points
// draw nothing, and read-back and write-back only detach and re-attach, so
// processor drawing between them lands in the canvas.
#include "lib/qex/gfx/gpu_hooks.h"

#include "lib/qex/gfx/canvas.h"

namespace {
// Starts with every pointer null. Each wrapper tests its own pointer, so a table that fills in
// only some of the functions works too.
GpuHooks g_gpu{};
}  // namespace

// The table is copied, so the caller's record need not outlive the call. Null clears all the hooks
// and brings the fallbacks back.
void gpu_hooks_set(const GpuHooks* hooks) { g_gpu = hooks ? *hooks : GpuHooks{}; }

// A null canvas gives the same answer as one without a renderer, so callers need no test of their
// own.
GpuContext* gpu_hook_for_canvas(const Canvas* c) { return c ? canvas_gpu(c) : nullptr; }

void gpu_hook_fill_rect(GpuContext* g, Colour colour, double x0, double y0, double x1, double y1) {
  if (g_gpu.fill_rect) g_gpu.fill_rect(g, colour, x0, y0, x1, y1);
}

void gpu_hook_rrect(GpuContext* g, Colour c0, Colour c1, bool gradient, double x, double y, double w, double h,
                    double radius, double stroke, double dx, double dy) {
  if (g_gpu.rrect) g_gpu.rrect(g, c0, c1, gradient, x, y, w, h, radius, stroke, dx, dy);
}

void gpu_hook_fill_raster(GpuContext* g, const Raster* raster, i64 x, i64 y, Colour colour) {
  if (g_gpu.fill_raster) g_gpu.fill_raster(g, raster, x, y, colour);
}

void gpu_hook_shadow(GpuContext* g, Colour colour, double x, double y, double w, double h, double radius, double lift,
                     double blur) {
  if (g_gpu.shadow) g_gpu.shadow(g, colour, x, y, w, h, radius, lift, blur);
}

void gpu_hook_layer_composite(GpuContext* g, const u8* pixels, u64 stride, u64 w, u64 h, i64 x0, i64 y0, i64 x1,
                              i64 y1) {
  if (g_gpu.layer_composite) g_gpu.layer_composite(g, pixels, stride, w, h, x0, y0, x1, y1);
}

// The fallback copies no pixels and ignores the box and g. The caller must keep g for the
// write-back, because the canvas no longer holds it after detaching.
void gpu_hook_read_back(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1) {
  if (g_gpu.read_back)
    g_gpu.read_back(g, c, x0, y0, x1, y1);
  else
    canvas_set_gpu(c, nullptr);
}

// The fallback attaches whatever g it is given, so it has to be the renderer that was detached by
// the read-back.
void gpu_hook_write_back(GpuContext* g, Canvas* c, i64 x0, i64 y0, i64 x1, i64 y1) {
  if (g_gpu.write_back)
    g_gpu.write_back(g, c, x0, y0, x1, y1);
  else
    canvas_set_gpu(c, g);
}

const void* gpu_hook_atlas_find(GpuContext* g, const u64* key) {
  return g_gpu.atlas_find ? g_gpu.atlas_find(g, key) : nullptr;
}

// Null can come back from an insert as well as from a find, so a caller cannot count on having an
// entry after inserting.
const void* gpu_hook_atlas_insert(GpuContext* g, const u64* key, const Raster* raster, i64 rx, i64 ry, i64 px,
                                  i64 py) {
  return g_gpu.atlas_insert ? g_gpu.atlas_insert(g, key, raster, rx, ry, px, py) : nullptr;
}

void gpu_hook_draw_glyph(GpuContext* g, const void* entry, i64 x, i64 y, Colour colour, bool gradient, double top,
                         double bottom, Colour colour1) {
  if (g_gpu.draw_glyph) g_gpu.draw_glyph(g, entry, x, y, colour, gradient, top, bottom, colour1);
}
