// The per-pixel compositing of the canvas, inline for its fill loops.
// canvas_blend.cpp gives these their public names.
#pragma once
#include <cstring>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/canvas_steps.h"

inline u8 pixel_to_octet(double v) {
  double t = v * 255 + 0.5;
  if (!(t >= 0)) return 0;
  if (t > 255) return 255;
  return (u8)(u32)t;
}

inline void pixel_over_int(u8* p, Colour colour) {
  u32 a = colour >> 24;
  u32 ia = 255 - a;
  u32 r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  p[0] = (u8)(((r * a + p[0] * ia) * 2 + 255) / 510);
  p[1] = (u8)(((g * a + p[1] * ia) * 2 + 255) / 510);
  p[2] = (u8)(((b * a + p[2] * ia) * 2 + 255) / 510);
  p[3] = (u8)(((255 * a + p[3] * ia) * 2 + 255) / 510);
}

inline void pixel_over_px(u8* p, double r, double g, double b, double k) {
  double ik = 1 - k;
  double da = CANVAS_UNIT[p[3]];
  p[0] = pixel_to_octet(r * k + CANVAS_UNIT[p[0]] * ik);
  p[1] = pixel_to_octet(g * k + CANVAS_UNIT[p[1]] * ik);
  p[2] = pixel_to_octet(b * k + CANVAS_UNIT[p[2]] * ik);
  p[3] = pixel_to_octet(k + da * ik);
}

inline void pixel_blend(const Canvas* c, u8* p, Colour colour, double coverage) {
  if (!(coverage > 0)) return;  // NaN too
  if (coverage > 1) coverage = 1;
  u32 a = colour >> 24;
  u32 mode = c->blend_mode;
  if (coverage >= CANVAS_FULL && mode == CANVAS_BLEND_NORMAL) {
    if (a == 255) {
      u32 w = canvas_opaque_word(colour);
      std::memcpy(p, &w, 4);
    } else if (a != 0) {
      pixel_over_int(p, colour);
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
  p[0] = pixel_to_octet(sr * k + dr * ik);
  p[1] = pixel_to_octet(sg * k + dg * ik);
  p[2] = pixel_to_octet(sb * k + db * ik);
  p[3] = pixel_to_octet(k + da * ik);
}
