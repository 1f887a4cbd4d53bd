// Until a renderer exists the hand-over points draw nothing; read-back and
// write-back only detach and re-attach, so CPU drawing between them lands
// in the canvas.
#include "lib/qex/gfx/gpu_hooks.h"

#include "lib/qex/gfx/canvas.h"

GpuContext* gpu_hook_for_canvas(const Canvas* c) { return c ? canvas_gpu(c) : nullptr; }

void gpu_hook_fill_rect(GpuContext*, Colour, double, double, double, double) {}

void gpu_hook_rrect(GpuContext*, Colour, Colour, bool, double, double, double, double, double, double, double,
                    double) {}

void gpu_hook_fill_raster(GpuContext*, const Raster*, i64, i64, Colour) {}

void gpu_hook_shadow(GpuContext*, Colour, double, double, double, double, double, double, double) {}

void gpu_hook_layer_composite(GpuContext*, const u8*, u64, u64, u64, i64, i64, i64, i64) {}

void gpu_hook_read_back(GpuContext*, Canvas* c, i64, i64, i64, i64) { canvas_set_gpu(c, nullptr); }

void gpu_hook_write_back(GpuContext* g, Canvas* c, i64, i64, i64, i64) { canvas_set_gpu(c, g); }
