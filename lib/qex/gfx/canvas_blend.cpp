// Compositing one pixel: byte conversion, blend modes, the integer and the
// floating-point source-over, and the plot with bounds and clip.
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/canvas_pixel.h"
#include "lib/qex/gfx/canvas_steps.h"

u8 canvas_to_octet(double v) { return pixel_to_octet(v); }

double canvas_blend_channel(u32 mode, double s, double b) {
  switch (mode) {
    case CANVAS_BLEND_MULTIPLY: return s * b;
    case CANVAS_BLEND_SCREEN: return s + b - s * b;
    case CANVAS_BLEND_OVERLAY: return b <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b);
    case CANVAS_BLEND_DARKEN: return s < b ? s : b;
    case CANVAS_BLEND_LIGHTEN: return s > b ? s : b;
    case CANVAS_BLEND_DIFFERENCE: return s > b ? s - b : b - s;
    case CANVAS_BLEND_EXCLUSION: return s + b - 2 * s * b;
    default: return s;
  }
}

void canvas_over_int(u8* p, Colour colour) { pixel_over_int(p, colour); }

void canvas_over_px(u8* p, double r, double g, double b, double k) { pixel_over_px(p, r, g, b, k); }

void canvas_blend_px(const Canvas* c, u8* p, Colour colour, double coverage) { pixel_blend(c, p, colour, coverage); }

// Its full-coverage branch always takes the integer path, whose result for
// alpha 255 and alpha 0 equals the direct store and no change, so it is the
// same blend.
void canvas_blend_at(const Canvas* c, u64 x, u64 y, Colour colour, double coverage) {
  canvas_blend_px(c, c->pixels + (y * c->width + x) * 4, colour, coverage);
}

void canvas_blend_masked(const Canvas* c, u64 x, u64 y, Colour colour, double coverage) {
  const u8* mask = c->clip_mask[c->clip_depth];
  if (mask) coverage = coverage * CANVAS_UNIT[mask[y * c->width + x]];
  if (coverage > 0) canvas_blend_at(c, x, y, colour, coverage);
}

void canvas_plot(const Canvas* c, u64 x, u64 y, Colour colour, double coverage) {
  if (!c->valid || x >= c->width || y >= c->height) return;
  if (c->gpu) {
    canvas_count_gpu_skip();
    return;
  }
  canvas_blend_px(c, c->pixels + (y * c->width + x) * 4, colour, coverage * canvas_clip_coverage(c, x, y));
}
