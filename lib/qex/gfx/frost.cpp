// The frosted backdrop. Index of this file:
//   parameters: defaults, presets, hash
//   content hash and grain
//   glass layers
//   one box (frost_rect)
//   slots and the toolkit's draw
#include "lib/qex/gfx/frost.h"

#include "lib/base/mem.h"
#include "lib/base/sys.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/numeric.h"
#include "lib/qex/gfx/theme_record.h"

// ---------------------------------------------------------------- parameters: defaults, presets, hash

void frost_params_default(FrostParams* p) {
  *p = FrostParams{};
  p->blur_radius = 1;
  p->tint_r = p->tint_g = p->tint_b = 255;
  p->saturation = 256;
  p->hash_step = 1;
}

namespace {

// One row of the preset table: what a style and strength set.
struct FrostPreset {
  i64 level, blur, tint_a, saturation, grain, band, refraction, highlight, rim, sheen, hash_step;
};

// Style 1 (level 1, 2+), style 0, any other style.
constexpr FrostPreset FROST_PRESETS[3][2] = {
    {{3, 4, 80, 230, 5, 0, 0, 0, 0, 0, 4}, {3, 8, 125, 190, 5, 0, 0, 0, 0, 0, 4}},
    {{1, 3, 64, 280, 7, 0, 0, 40, 0, 0, 1}, {2, 3, 102, 320, 8, 0, 0, 56, 0, 0, 1}},
    {{1, 3, 34, 300, 5, 8, 4, 150, 70, 22, 1}, {2, 3, 46, 345, 6, 14, 10, 190, 90, 34, 1}},
};

constexpr u64 FNV_PRIME = 0x100000001b3ull;

}  // namespace

void frost_params_preset(FrostParams* p, u64 style, u64 strength, bool dark) {
  frost_params_default(p);
  p->style = style;
  p->strength = strength;
  p->dark = dark ? 1 : 0;
  if (strength == 0) return;
  // Style picks the row, strength the column: style 0 with strength 1 reads row 1, column 0, so
  // level 1, blur 3, tint 64. Strengths above 2 read the same column as 2, which keeps the index
  // inside the table.
  const FrostPreset& t = FROST_PRESETS[style == 1 ? 0 : style == 0 ? 1 : 2][strength >= 2 ? 1 : 0];
  p->level = t.level;
  p->blur_radius = t.blur;
  p->tint_a = t.tint_a;
  p->saturation = t.saturation;
  p->grain = t.grain;
  p->refraction_band = t.band;
  p->refraction_strength = t.refraction;
  p->highlight = t.highlight;
  p->rim = t.rim;
  p->sheen = t.sheen;
  p->hash_step = t.hash_step;
  if (!dark) return;
  p->tint_r = 14;
  p->tint_g = 18;
  p->tint_b = 26;
  // The product comes before the division, since 17 / 10 alone would be 1 in integers. A tint of
  // 64 becomes 1088 / 10 = 108.
  p->tint_a = p->tint_a * (style == 1 ? 11 : 17) / 10;
  if (p->tint_a > 230) p->tint_a = 230;
  p->highlight = p->highlight * 6 / 10;
  p->rim = p->rim * 6 / 10;
  p->sheen = p->sheen * 6 / 10;
  p->saturation = p->saturation * 9 / 10;
}

// The key of both caches, the glass layers and the result. A new field that changes the picture
// must be mixed in here, or frost_rect goes on using layers built for the old value. hash_step is
// left out because it changes which pixels are hashed, not how the frost looks.
u64 frost_params_hash(const FrostParams* p) {
  u64 h = 0x14650fb0739d0383ull;
  auto mix = [&h](u64 v) { h = (h ^ v) * FNV_PRIME; };
  mix(p->style);
  mix(p->strength);
  if (p->dark) mix(7);
  const i64 fields[] = {p->blur_radius, p->level,       p->tint_r,          p->tint_g,
                        p->tint_b,      p->tint_a,      p->saturation,      p->grain,
                        p->refraction_band, p->refraction_strength, p->highlight, p->rim, p->sheen};
  for (i64 f : fields) mix((u64)f);
  if (p->gaussian) mix(11);
  return h;
}

// ---------------------------------------------------------------- content hash and grain

namespace {

constexpr u64 HASH_K = 0x9e3779b97f4a7c15ull;

inline u64 rotl(u64 v, u32 n) { return v << n | v >> (64 - n); }

inline u64 word_at(const u32* p) { return (u64)p[0] | (u64)p[1] << 32; }

}  // namespace

u64 frost_content_hash(const u32* pixels, u64 stride, i64 x0, i64 y0, i64 x1, i64 y1, i64 step) {
  u64 A = 0x243f6a8885a308d3ull, B = 0x13198a2e03707344ull, C = 0xa4093822299f31d0ull, D = 0x082efa98ec4e6c89ull;
  i64 dy = step < 1 ? 1 : step;
  for (i64 y = y0; y < y1; y += dy) {
    const u32* row = pixels + (u64)y * stride;
    if (step < 2) {
      i64 x = x0;
      // The four chains do not depend on each other, so the processor can run their
      // multiplications side by side. A row of 11 pixels takes one round here, then one pair into
      // A and a last single into B.
      for (; x1 - x >= 8; x += 8) {
        A = (A ^ word_at(row + x)) * HASH_K;
        B = (B ^ word_at(row + x + 2)) * HASH_K;
        C = (C ^ word_at(row + x + 4)) * HASH_K;
        D = (D ^ word_at(row + x + 6)) * HASH_K;
      }
      for (; x1 - x >= 2; x += 2) A = (A ^ word_at(row + x)) * HASH_K;
      if (x < x1) B = (B ^ row[x]) * HASH_K;
    } else {
      for (i64 x = x0; x < x1; x += step) A = (A ^ row[x]) * HASH_K;
    }
    // Multiplication carries changes only towards the high bits; the shifts bring high bits of A
    // and B down into the low bits of C and D.
    C ^= A >> 29;
    D ^= B >> 31;
  }
  A = A ^ rotl(B, 13) ^ rotl(C, 27) ^ rotl(D, 41);
  u64 v = (A ^ (A >> 33)) * 0xff51afd7ed558ccdull;
  return v ^ (v >> 29);
}

u64 frost_grain_hash(u64 x, u64 y) {
  u64 v = (x * 73856093ull) ^ (y * 19349663ull);
  v ^= v >> 13;
  v *= 1274126177ull;
  return (v ^ (v >> 16)) & 0x3FF;
}

u64 frost_clock_ns() { return sys_monotonic_ns(); }

// ---------------------------------------------------------------- glass layers

namespace {

inline u8 unit_octet(double v) { return (u8)(i64)(v * 255 + 0.5); }

// White laid over the colour with alpha s.
inline void lay_white(double* c, double s) {
  // Colours are premultiplied, so white at alpha s is s in all four channels. A colour channel
  // that was no larger than alpha stays so.
  for (u32 k = 0; k < 4; k++) c[k] = s + c[k] * (1 - s);
}

}  // namespace

// Works out each pixel from its distance to the box edge and stacks tint, sheen, rim, highlight
// and grain into one overlay colour. glass_valid is cleared first and set last, so a failed
// reserve cannot leave half-built layers that frost_rect takes for finished.
bool frost_build_glass(FrostState* s, i64 w, i64 h, i64 radius, const FrostParams* p, u64 key) {
  s->glass_valid = 0;
  u64 n = (u64)w * (u64)h;
  if (!frost_buf_reserve(&s->mask, n) || !frost_buf_reserve(&s->overlay, n * 4) ||
      !frost_buf_reserve(&s->offsets, n * 4) || !frost_buf_reserve(&s->spans, (u64)h * 8))
    return false;
  u8* mask = s->mask.data;
  u32* overlay = (u32*)s->overlay.data;
  u32* offsets = (u32*)s->offsets.data;
  u32* spans = (u32*)s->spans.data;

  double cx = (double)w / 2, cy = (double)h / 2;
  // The radius is at most half the shorter side: a 100 x 40 box asked for 30 gets 20. glass_radius
  // keeps the requested value, which frost_rect compares with the next request.
  double r = num_min(num_min(cx, cy), (double)radius);
  if (r < 0) r = 0;
  double rim_width = p->strength >= 2 ? 10 : 7;
  double band = (double)p->refraction_band;
  // Wide enough that light is computed wherever the rim (J < rim_width) or the highlight (J < 3)
  // reads it.
  double light_band = num_max(band, rim_width);
  double ta = (double)p->tint_a / 255;
  double tint[4] = {(double)p->tint_r / 255 * ta, (double)p->tint_g / 255 * ta, (double)p->tint_b / 255 * ta, ta};
  double sheen = (double)p->sheen / 255, rim = (double)p->rim / 255, highlight = (double)p->highlight / 255;
  i64 grain = p->grain;

  for (i64 row = 0; row < h; row++) {
    double py = (double)row + 0.5;
    i64 run_from = -1, run_to = -1;
    for (i64 col = 0; col < w; col++) {
      double px = (double)col + 0.5;
      u64 at = (u64)row * (u64)w + (u64)col;
      // Distance inside the edge (positive inside) and the outward normal.
      double ex = frost_absf(px - cx) - (cx - r), ey = frost_absf(py - cy) - (cy - r);
      double sx = px < cx ? -1 : 1, sy = py < cy ? -1 : 1;
      double J, nx, ny;
      // Beyond both corner centres the edge is an arc, so the distance is radial. Elsewhere the
      // nearer straight edge counts: in a box 100 wide with r = 10, column 0 has ex = 49.5 - 40 =
      // 9.5 and J = 0.5.
      if (ex > 0 && ey > 0) {
        double len = frost_sqrt(ex * ex + ey * ey);
        J = r - len;
        nx = sx * ex / len;
        ny = sy * ey / len;
      } else if (ey < ex) {
        J = r - ex;
        nx = sx;
        ny = 0;
      } else {
        J = r - ey;
        nx = 0;
        ny = sy;
      }
      // Coverage fades over one pixel across the edge: J = 0.5 gives 255, J = 0 gives 128, J =
      // -0.5 gives 0.
      u8 m = unit_octet(frost_clampf(J + 0.5, 0, 1));
      mask[at] = m;

      double c[4] = {tint[0], tint[1], tint[2], tint[3]};
      if (p->sheen > 0) {
        double q = frost_clampf(1 - (px / (double)w + py / (double)h) * 0.5 * 1.7, 0, 1);
        lay_white(c, sheen * q * q);
      }
      double light = 0;
      if (J < light_band + 2) {
        // The light comes from the top left: the top-left corner gets 1, the top edge 0.71, the
        // top-right corner 0. Sides facing away get half strength, so the bottom-right corner has
        // 0.5.
        double L = -(nx + ny) * 0.70710678;
        light = L > 0 ? L : -L * 0.5;
      }
      if (p->rim > 0 && J < rim_width) {
        double q = frost_clampf(1 - J / rim_width, 0, 1);
        lay_white(c, rim * q * q * light);
      }
      if (p->highlight > 0 && J < 3) {
        double q = frost_clampf(1 - frost_absf(J - 0.9) / 1.3, 0, 1);
        lay_white(c, highlight * q * (0.25 + 0.75 * light));
      }
      i64 b[4];
      for (u32 k = 0; k < 4; k++) b[k] = (i64)(c[k] * 255 + 0.5);
      if (grain >= 1) {
        // Scales 0..1023 to -grain..grain: with grain 5, hash 0 gives -5 and 1023 gives 10 - 5 =
        // 5. All three colours get the same step, so brightness varies, not hue.
        i64 v = (i64)(frost_grain_hash((u64)col, (u64)row) * (u64)(2 * grain + 1) / 1024) - grain;
        for (u32 k = 0; k < 3; k++) {
          b[k] += v;
          if (b[k] < 0) b[k] = 0;
          if (b[k] > 255) b[k] = 255;
          // Alpha follows a colour that grain has raised above it. Premultiplied colours must not
          // exceed alpha, or the sum in frost_overlay could pass 255.
          if (b[3] < b[k]) b[3] = b[k];
        }
      }
      if (b[3] > 255) b[3] = 255;
      for (u32 k = 0; k < 3; k++)
        if (b[k] > b[3]) b[k] = b[3];
      overlay[at] = (u32)b[0] | (u32)b[1] << 8 | (u32)b[2] << 16 | (u32)b[3] << 24;

      u32 off = 0;
      if (band > 0 && J < band) {
        double q = frost_clampf(1 - J / band, 0, 1);
        double mag = (double)p->refraction_strength * 16 * q * q;
        i64 dx = num_trunc(nx * mag), dy = num_trunc(ny * mag);
        // The bias stores signed offsets in 16 bits each. The largest usable strength gives 2047 *
        // 16 = 32752, below 0x8000, so a real offset never packs to 0, the mark for none.
        if (dx != 0 || dy != 0) off = (u32)((dx + 0x8000) & 0xFFFF) | (u32)((dy + 0x8000) & 0xFFFF) << 16;
      }
      offsets[at] = off;
      if (m == 255 && off == 0) {
        if (run_from < 0) run_from = col;
        run_to = col + 1;
      }
    }
    // The span is the unbroken part of the run from its start.
    u32 from = 0, to = 0;
    // frost_upscale ignores mask and offset inside a span and frost_composite copies it whole, so
    // it must have no gap. Pixels after the first gap take the per-pixel path.
    if (run_from >= 0) {
      i64 end = run_from + 1;
      const u64 base = (u64)row * (u64)w;
      while (end < run_to && mask[base + (u64)end] == 255 && offsets[base + (u64)end] == 0) end++;
      from = (u32)run_from;
      to = (u32)end;
    }
    spans[2 * row] = from;
    spans[2 * row + 1] = to;
  }
  s->glass_valid = 1;
  s->glass_w = w;
  s->glass_h = h;
  s->glass_radius = radius;
  s->glass_key = key;
  return true;
}

// ---------------------------------------------------------------- one box (frost_rect)

bool frost_rect(FrostState* s, Canvas* dst, const Canvas* src, i64 x, i64 y, i64 w, i64 h, i64 radius,
                const FrostParams* p, u64 mode) {
  if (p->strength == 0 || w < 1 || h < 1) return true;
  if (canvas_gpu(dst) || canvas_gpu(src) || !canvas_pixels(dst) || !canvas_pixels(src)) return false;
  if (!frost_params_usable(p) || w > FROST_MAX_SIDE || h > FROST_MAX_SIDE) return false;

  u64 key = frost_params_hash(p);
  if (!s->glass_valid || s->glass_w != w || s->glass_h != h || s->glass_radius != radius || s->glass_key != key) {
    if (!frost_build_glass(s, w, h, radius, p, key)) return false;
    s->result_valid = 0;
  }

  i64 level = p->level, F = (i64)1 << level;
  i64 blur = p->blur_radius, refraction = p->refraction_strength;
  // The margin is in full-size pixels; blur counts small ones, hence the factor F. Level 2, blur 3
  // and refraction 14 give 24 + 14 + 4 + 2 = 44, and a box 100 wide has sw = 188 / 4 + 2 = 49. The
  // last 2 keeps sw and sh at 2 or more, as interpolation reads a cell and its neighbour.
  i64 M = blur * 2 * F + refraction + F + 2;
  i64 sw = (w + 2 * M) / F + 2, sh = (h + 2 * M) / F + 2;

  i64 W = (i64)canvas_width(src), H = (i64)canvas_height(src);
  i64 sx = x - M, sy = y - M, ex = sx + w + 2 * M, ey = sy + h + 2 * M;
  i64 x0 = num_imax(sx, 0), y0 = num_imax(sy, 0), x1 = num_imin(ex, W), y1 = num_imin(ey, H);
  // How far the region hangs over each canvas side, shifted by 16 bits per side. Edge pixels are
  // repeated out there, so the same visible pixels with another overhang blur differently. The box
  // position is not in the key: a box moved over equal pixels can reuse its result.
  u64 clip = 0;
  if (sx < 0) clip ^= (u64)-sx;
  if (sy < 0) clip ^= (u64)-sy << 16;
  if (ex > W) clip ^= (u64)(ex - W) << 32;
  if (ey > H) clip ^= (u64)(ey - H) << 48;
  u64 result_key = key ^ (clip * 31);

  const u32* src_px = (const u32*)canvas_pixels(src);
  u64 content = 0;
  bool hashed = false;
  if (s->result_valid && s->result_key == result_key) {
    // Keyed reuse compares no pixels, so the caller has to know that the backdrop is unchanged.
    bool reuse = mode == FROST_MODE_KEYED;
    if (mode == FROST_MODE_HASHED) {
      content = frost_content_hash(src_px, (u64)W, x0, y0, x1, y1, p->hash_step);
      hashed = true;
      reuse = content == s->content_hash;
    }
    if (reuse) {
      s->reuses++;
      frost_composite(s, dst, x, y, w, h);
      return true;
    }
  }

  u64 area = (u64)w * (u64)h, small = (u64)sw * (u64)sh;
  if (!frost_buf_reserve(&s->result, area * 4) || !frost_buf_reserve(&s->small, small * 4) ||
      !frost_buf_reserve(&s->temp, small * 4) || !frost_buf_reserve(&s->column_sums, (u64)sw * 8) ||
      !frost_buf_reserve(&s->row, (u64)sw * 8) || !frost_buf_reserve(&s->columns, (u64)w * 8)) {
    s->result_valid = 0;
    return false;
  }

  u64 t0 = frost_clock_ns();
  // Made now unless the check above did it, so that a later hashed call can compare. It must come
  // before the composite, which changes the source when both canvases are the same.
  if (mode != FROST_MODE_HASHED || !hashed || content == 0)
    content = frost_content_hash(src_px, (u64)W, x0, y0, x1, y1, p->hash_step);
  u64 t1 = frost_clock_ns();

  u32* small_px = (u32*)s->small.data;
  i64 fine_level = 0, fine_w = 0, fine_h = 0, scale = 0;
  // The fine image covers the same area with twice as many cells each way, so four of them average
  // into one small cell. Without refraction or a finer level, scale stays 0, which turns the fine
  // image off in frost_upscale.
  if (p->refraction_band > 0 && refraction > 0 && level >= 1) {
    fine_w = 2 * sw;
    fine_h = 2 * sh;
    if (!frost_buf_reserve(&s->fine, (u64)fine_w * (u64)fine_h * 4)) {
      s->result_valid = 0;
      return false;
    }
    fine_level = level - 1;
    frost_downscale(src, sx, sy, fine_w, fine_h, fine_level, (u32*)s->fine.data);
    frost_halve((const u32*)s->fine.data, fine_w, fine_h, small_px, sw, sh);
    scale = refraction * 16;
  } else {
    frost_downscale(src, sx, sy, sw, sh, level, small_px);
  }

  u64 t2 = frost_clock_ns();
  if (p->gaussian) {
    double r = (double)blur;
    // Matches three box passes: a box of width n has variance (n * n - 1) / 12, and variances add.
    // Blur 3 gives 3 * 48 / 12 = 12, so sigma is about 3.46.
    double sigma = frost_sqrt(3 * ((2 * r + 1) * (2 * r + 1) - 1) / 12);
    if (!frost_gauss_blur(small_px, sw, sh, sigma)) {
      s->result_valid = 0;
      return false;
    }
  } else {
    frost_box_blur(small_px, (u32*)s->temp.data, (u64*)s->column_sums.data, sw, sh, blur);
  }
  frost_saturate(small_px, small, p->saturation);

  u64 t3 = frost_clock_ns();
  frost_upscale(s, w, h, M, level, sw, sh, fine_level, fine_w, fine_h, scale);
  u64 t4 = frost_clock_ns();

  s->stage_ns[0] = (i64)(t1 - t0);
  s->stage_ns[1] = (i64)(t2 - t1);
  s->stage_ns[2] = (i64)(t3 - t2);
  s->stage_ns[3] = (i64)(t4 - t3);
  s->result_valid = 1;
  s->content_hash = content;
  s->result_key = result_key;
  s->src_x0 = x0;
  s->src_y0 = y0;
  s->src_x1 = x1;
  s->src_y1 = y1;
  s->recomputations++;

  frost_composite(s, dst, x, y, w, h);
  s->stage_ns[4] = (i64)(frost_clock_ns() - t4);
  return true;
}

bool frost_params_usable(const FrostParams* p) {
  return p->level >= 0 && p->level <= FROST_MAX_LEVEL && p->blur_radius >= 0 && p->blur_radius <= FROST_MAX_BLUR &&
         p->refraction_strength >= 0 && p->refraction_strength <= FROST_MAX_REFRACTION;
}

bool frost_apply(FrostState* s, Canvas* c, i64 x, i64 y, i64 w, i64 h, i64 radius, u64 style, u64 strength, bool dark,
                 u64 mode) {
  if (strength == 0) return true;
  FrostParams p;
  frost_params_preset(&p, style, strength, dark);
  // The frost lands on the canvas it was read from, so the backdrop must be repainted before the
  // next call, or the frost itself is hashed and blurred again.
  return frost_rect(s, c, c, x, y, w, h, radius, &p, mode);
}

// ---------------------------------------------------------------- slots and the toolkit's draw

namespace {
FrostState* g_frost_slots[FROST_SLOTS];
}  // namespace

void frost_state_init(FrostState* s) {
  *s = FrostState{};
  FrostBuf* bufs[] = {&s->mask, &s->overlay, &s->offsets, &s->spans, &s->result, &s->small,
                      &s->fine, &s->temp, &s->column_sums, &s->row, &s->columns};
  for (FrostBuf* b : bufs) frost_buf_init(b);
}

FrostState* frost_state(u64 slot) {
  if (slot >= FROST_SLOTS) return nullptr;
  if (!g_frost_slots[slot]) {
    FrostState* s = (FrostState*)mem_alloc_pages(sizeof(FrostState));
    if (!s) return nullptr;
    frost_state_init(s);
    g_frost_slots[slot] = s;
  }
  return g_frost_slots[slot];
}

u64 frost_level_of(const UiTheme* theme) {
  if (!theme) return 0;
  u64 level = (u64)theme->metrics[UI_FROST_LEVEL];
  return level > 2 ? 2 : level;
}

bool frost_draw_on(const UiTheme* theme, DrawContext* dc, u64 slot, u64 style, double x, double y, double w, double h,
                   double radius) {
  u64 level = frost_level_of(theme);
  // False here, although frost_apply gives true for strength 0, so the caller learns that nothing
  // was drawn. A null theme also ends here.
  if (level == 0) return false;
  Canvas* canvas = dc ? draw_canvas(dc) : nullptr;
  if (!canvas) return false;
  FrostState* s = frost_state(slot);
  if (!s) return false;
  return frost_apply(s, canvas, num_trunc(x), num_trunc(y), num_trunc(w), num_trunc(h), num_trunc(radius), style, level,
                     uitheme_is_dark(theme), FROST_MODE_HASHED);
}
