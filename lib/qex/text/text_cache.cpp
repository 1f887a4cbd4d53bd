// The cached paths decline every run until the render caches are part of
// the program; runs then take the general path of the run drawer.
#include "lib/qex/text/text_cache.h"

u64 text_draw_plain_cached(DrawContext*, const TextStyle*, Colour, const char*, u64, double, double, double, double,
                           double, double) {
  return 0;
}

void gpu_text_draw_run(GpuContext*, DrawContext*, const TextStyle*, Colour, const char*, u64, double, double, double,
                       double, double, double, double, u64) {}
