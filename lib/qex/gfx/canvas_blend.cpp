// Compositing one pixel: byte conversion, blend modes, the integer and the
// floating-point source-over, and the plot with bounds and clip.
#include <cstring>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/canvas_steps.h"

u8 canvas_to_octet(double v) {
  double t = v * 255 + 0.5;
  if (!(t >= 0)) return 0;
  if (t > 255) return 255;
  return (u8)(u32)t;
}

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

void canvas_over_int(u8* p, Colour colour) {
  u32 a = colour >> 24;
  u32 ia = 255 - a;
  u32 r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  p[0] = (u8)(((r * a + p[0] * ia) * 2 + 255) / 510);
  p[1] = (u8)(((g * a + p[1] * ia) * 2 + 255) / 510);
  p[2] = (u8)(((b * a + p[2] * ia) * 2 + 255) / 510);
  p[3] = (u8)(((255 * a + p[3] * ia) * 2 + 255) / 510);
}

void canvas_over_px(u8* p, double r, double g, double b, double k) {
  double ik = 1 - k;
  double da = CANVAS_UNIT[p[3]];
  p[0] = canvas_to_octet(r * k + CANVAS_UNIT[p[0]] * ik);
  p[1] = canvas_to_octet(g * k + CANVAS_UNIT[p[1]] * ik);
  p[2] = canvas_to_octet(b * k + CANVAS_UNIT[p[2]] * ik);
  p[3] = canvas_to_octet(k + da * ik);
}

void canvas_blend_px(const Canvas* c, u8* p, Colour colour, double coverage) {
  if (!(coverage > 0)) return;  // NaN too
  if (coverage > 1) coverage = 1;
  u32 a = colour >> 24;
  u32 mode = c->blend_mode;
  if (coverage >= CANVAS_FULL && mode == CANVAS_BLEND_NORMAL) {
    if (a == 255) {
      u32 w = canvas_opaque_word(colour);
      std::memcpy(p, &w, 4);
    } else if (a != 0) {
      canvas_over_int(p, colour);
    }
    return;
  }
  double k = CANVAS_UNIT[a] * coverage;
  if (k <= 0) return;
  double dr = CANVAS_UNIT[p[0]], dg = CANVAS_UNIT[p[1]], db = CANVAS_UNIT[p[2]], da = CANVAS_UNIT[p[3]];
  double sr = CANVAS_UNIT[(colour >> 16) & 0xFF];
  double sg = CANVAS_UNIT[(colour >> 8) & 0xFF];
  double sb = CANVAS_UNIT[colour & 0xFF];
  if (mode != CANVAS_BLEND_NORMAL && da > 0) {
    // Mixing with the backdrop's own colour as far as the backdrop is there.
    sr = (1 - da) * sr + da * canvas_blend_channel(mode, sr, dr / da);
    sg = (1 - da) * sg + da * canvas_blend_channel(mode, sg, dg / da);
    sb = (1 - da) * sb + da * canvas_blend_channel(mode, sb, db / da);
  }
  double ik = 1 - k;
  p[0] = canvas_to_octet(sr * k + dr * ik);
  p[1] = canvas_to_octet(sg * k + dg * ik);
  p[2] = canvas_to_octet(sb * k + db * ik);
  p[3] = canvas_to_octet(k + da * ik);
}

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
