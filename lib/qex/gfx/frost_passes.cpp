// The frost image passes. Index of this file:
//   buffers
//   downscale and halve
//   box passes
//   Gaussian
//   saturation, sampling and the overlay
//   upscale
//   composite
#include "lib/qex/gfx/frost_passes.h"

#include <cstring>

#include "lib/base/mem.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/frost.h"
#include "lib/qex/gfx/numeric.h"

// ---------------------------------------------------------------- buffers

void frost_buf_init(FrostBuf* b) {
  b->data = nullptr;
  b->capacity = 0;
}

// Growing frees the old block first, so its contents are lost, even when the new one cannot be
// had. A buffer never shrinks. With n = 0 and no block, data stays null and the call still
// succeeds.
bool frost_buf_reserve(FrostBuf* b, u64 n) {
  if (b->data && b->capacity >= n) return true;
  frost_buf_free(b);
  if (n == 0) return true;
  b->data = (u8*)mem_alloc_pages(n);
  if (!b->data) return false;
  b->capacity = n;
  return true;
}

void frost_buf_free(FrostBuf* b) {
  if (b->data) mem_free_pages(b->data, b->capacity);
  frost_buf_init(b);
}

double frost_clampf(double v, double lo, double hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

double frost_absf(double v) { return v < 0 ? -v : v; }

i64 frost_absi(i64 v) { return v < 0 ? -v : v; }

namespace {

inline i64 clampi(i64 v, i64 lo, i64 hi) { return v < lo ? lo : v > hi ? hi : v; }
inline i64 mini(i64 a, i64 b) { return a < b ? a : b; }
inline i64 maxi(i64 a, i64 b) { return a > b ? a : b; }

// The same value in all four lanes.
inline u64 lanes_of(u64 v) { return v * 0x0001000100010001ull; }

}  // namespace

// ---------------------------------------------------------------- downscale and halve

void frost_downscale(const Canvas* c, i64 sx, i64 sy, i64 out_w, i64 out_h, i64 level, u32* out) {
  const u32* src = (const u32*)canvas_pixels(c);
  i64 W = (i64)canvas_width(c), H = (i64)canvas_height(c);
  if (!src || W <= 0 || H <= 0 || out_w <= 0 || out_h <= 0) return;
  i64 n = (i64)1 << level;
  // Half the divisor in each lane, to round to the nearest: level 2 sums 16 pixels, so 8. At level
  // 4 a lane reaches 256 * 255 + 128 = 65408, which still fits its 16 bits.
  u64 round = level > 0 ? lanes_of((u64)1 << (2 * level - 1)) : 0;
  bool inside = sx >= 0 && sy >= 0 && sx + out_w * n <= W && sy + out_h * n <= H;
  const u32* rows[1 << FROST_MAX_LEVEL];
  for (i64 i = 0; i < out_h; i++) {
    for (i64 k = 0; k < n; k++) {
      i64 yy = sy + i * n + k;
      // Rows and columns beyond the canvas repeat its nearest edge pixel, so sx and sy may be
      // negative.
      rows[k] = src + (inside ? yy : clampi(yy, 0, H - 1)) * W;
    }
    u32* o = out + i * out_w;
    if (level == 0) {
      for (i64 j = 0; j < out_w; j++) o[j] = rows[0][inside ? sx + j : clampi(sx + j, 0, W - 1)];
      continue;
    }
    for (i64 j = 0; j < out_w; j++) {
      i64 x0 = sx + j * n;
      u64 sum = 0;
      if (inside || (x0 >= 0 && x0 + n <= W)) {
        for (i64 k = 0; k < n; k++)
          for (i64 m = 0; m < n; m++) sum += swar_unpack(rows[k][x0 + m]);
      } else {
        for (i64 k = 0; k < n; k++)
          for (i64 m = 0; m < n; m++) sum += swar_unpack(rows[k][clampi(x0 + m, 0, W - 1)]);
      }
      // The shift lets low bits of one lane slide into the top of the lane below; the mask clears
      // them.
      o[j] = swar_pack(((sum + round) >> (2 * level)) & SWAR_LANES);
    }
  }
}

void frost_halve(const u32* in, i64 in_w, i64 in_h, u32* out, i64 out_w, i64 out_h) {
  for (i64 i = 0; i < out_h; i++) {
    const u32* ra = in + mini(2 * i, in_h - 1) * in_w;
    const u32* rb = in + mini(2 * i + 1, in_h - 1) * in_w;
    for (i64 j = 0; j < out_w; j++) {
      i64 xa = mini(2 * j, in_w - 1), xb = mini(2 * j + 1, in_w - 1);
      u64 sum = swar_unpack(ra[xa]) + swar_unpack(ra[xb]) + swar_unpack(rb[xa]) + swar_unpack(rb[xb]);
      out[i * out_w + j] = swar_pack(((sum + lanes_of(2)) >> 2) & SWAR_LANES);
    }
  }
}

// ---------------------------------------------------------------- box passes

void box2(const u32* in, u32* out, i64 w, i64 h, i64 r) {
  // A horizontal box mean with a running sum, edge pixels repeated. in and out must be different
  // images, since pixels left of x are read again after their results are written.
  if (w <= 0 || h <= 0 || r < 0) return;
  u64 n = (u64)(2 * r + 1);
  u64 inv = (65536 + (u64)r) / n;
  for (i64 y = 0; y < h; y++) {
    const u32* p = in + y * w;
    u32* o = out + y * w;
    u64 sum = swar_unpack(p[0]) * (u64)(r + 1);
    for (i64 k = 1; k <= r; k++) sum += swar_unpack(p[mini(k, w - 1)]);
    // Inside the row the window never reaches an edge: no clamping there.
    i64 safe_from = r, safe_to = w - r - 1;
    // With w = 10 and r = 3, the first loop does x 0 to 2, the second 3 to 5, the third 6 to 9. In
    // a row too narrow for the window the second does not run.
    i64 x = 0;
    for (; x < w && x < safe_from; x++) {
      o[x] = swar_mean(sum, inv);
      sum = sum + swar_unpack(p[mini(x + r + 1, w - 1)]) - swar_unpack(p[maxi(x - r, 0)]);
    }
    for (; x < safe_to; x++) {
      o[x] = swar_mean(sum, inv);
      // The added pixel may carry into the next lane for a moment; the subtraction on the same
      // 64-bit word takes that back.
      sum = sum + swar_unpack(p[x + r + 1]) - swar_unpack(p[x - r]);
    }
    for (; x < w; x++) {
      o[x] = swar_mean(sum, inv);
      sum = sum + swar_unpack(p[mini(x + r + 1, w - 1)]) - swar_unpack(p[maxi(x - r, 0)]);
    }
  }
}

void box2_vertical(const u32* in, u32* out, u64* sums, i64 w, i64 h, i64 r) {
  if (w <= 0 || h <= 0 || r < 0) return;
  u64 n = (u64)(2 * r + 1);
  u64 inv = (65536 + (u64)r) / n;
  // One running sum per column, so the image is read row after row instead of down each column.
  // sums needs w entries.
  for (i64 x = 0; x < w; x++) sums[x] = swar_unpack(in[x]) * (u64)(r + 1);
  for (i64 k = 1; k <= r; k++) {
    const u32* row = in + mini(k, h - 1) * w;
    for (i64 x = 0; x < w; x++) sums[x] += swar_unpack(row[x]);
  }
  for (i64 y = 0; y < h; y++) {
    u32* o = out + y * w;
    const u32* add = in + mini(y + r + 1, h - 1) * w;
    const u32* sub = in + maxi(y - r, 0) * w;
    for (i64 x = 0; x < w; x++) {
      o[x] = swar_mean(sums[x], inv);
      sums[x] = sums[x] + swar_unpack(add[x]) - swar_unpack(sub[x]);
    }
  }
}

// Three passes each way come close to a Gaussian. They alternate between the two images, and after
// six the result is back in image; temp must be as large.
void frost_box_blur(u32* image, u32* temp, u64* column_sums, i64 w, i64 h, i64 r) {
  if (r <= 0 || w <= 0 || h <= 0) return;
  // A 16-bit lane must hold 255 * (2r + 1), which it can only up to r = 128.
  if (r > FROST_BOX_MAX_RADIUS) r = FROST_BOX_MAX_RADIUS;
  box2(image, temp, w, h, r);
  box2(temp, image, w, h, r);
  box2(image, temp, w, h, r);
  box2_vertical(temp, image, column_sums, w, h, r);
  box2_vertical(image, temp, column_sums, w, h, r);
  box2_vertical(temp, image, column_sums, w, h, r);
}

// ---------------------------------------------------------------- Gaussian

double frost_sqrt(double x) {
  if (!(x > 0)) return 0;
  double b;
  if (x <= 1) {
    b = x;
  } else {
    b = 1;
    double a = x;
    // x = a * b * b holds throughout, so the root of x is b times the root of a. For 100 the loop
    // ends with a = 1.5625 and b = 8, the first guess is 8 * 1.28 = 10.25, and the Newton steps
    // below bring it to 10.
    while (a > 4) {
      a *= 0.25;
      b *= 2;
    }
    b *= 0.5 + 0.5 * a;
  }
  for (int i = 0; i < 3; i++) b = 0.5 * (b + x / b);
  return b;
}

double frost_exp_neg(double x) {
  if (!(x > 0)) return 1;
  u64 k = 0;
  // exp(-x) is exp(-x / 2^k) squared k times, and the series is accurate only for small x. For 4,
  // three halvings give 0.5, the series 0.6065 and three squarings 0.0183.
  while (x > 0.5 && k < 2048) {
    x *= 0.5;
    k++;
  }
  double x2 = x * x, x3 = x2 * x;
  double r = 1 - x + x2 / 2 - x3 / 6 + x2 * x2 / 24 - x3 * x2 / 120;
  for (u64 i = 0; i < k; i++) r *= r;
  return r;
}

void frost_gauss_kernel(FrostGaussKernel* k, double sigma) {
  double t = 3 * sigma + 0.999;
  // About three sigma, rounded up: sigma 3.46 gives 11. The negated test also sends a NaN to
  // radius 1.
  i64 R = !(t >= 1) ? 1 : t >= (double)FROST_GAUSS_MAX_RADIUS ? FROST_GAUSS_MAX_RADIUS : (i64)t;
  k->radius = R;
  double w[2 * FROST_GAUSS_MAX_RADIUS + 1];
  double total = 0;
  for (i64 i = -R; i <= R; i++) {
    w[i + R] = frost_exp_neg((double)(i * i) / (2 * sigma * sigma));
    total += w[i + R];
  }
  i64 sum = 0;
  for (i64 i = 0; i <= 2 * R; i++) {
    k->weight[i] = (i64)(w[i] / total * 65536 + 0.5);
    sum += k->weight[i];
  }
  // The centre takes the rounding remainder, so the weights sum to exactly 65536 and a flat colour
  // comes out unchanged.
  k->weight[R] += 65536 - sum;
}

void frost_gauss_pass(const u32* in, u32* out, i64 w, i64 h, const FrostGaussKernel* k, bool vertical) {
  i64 R = k->radius;
  for (i64 y = 0; y < h; y++) {
    for (i64 x = 0; x < w; x++) {
      u64 acc[4] = {0, 0, 0, 0};
      for (i64 l = -R; l <= R; l++) {
        u32 p = vertical ? in[clampi(y + l, 0, h - 1) * w + x] : in[y * w + clampi(x + l, 0, w - 1)];
        u64 kw = (u64)k->weight[R + l];
        acc[0] += (p & 0xFF) * kw;
        acc[1] += (p >> 8 & 0xFF) * kw;
        acc[2] += (p >> 16 & 0xFF) * kw;
        acc[3] += (p >> 24) * kw;
      }
      u32 o = 0;
      for (u32 c = 0; c < 4; c++) o |= (u32)(((acc[c] + 0x8000) >> 16) & 0xFF) << (8 * c);
      out[y * w + x] = o;
    }
  }
}

bool frost_gauss_blur(u32* image, i64 w, i64 h, double sigma) {
  // Sigma 0 would divide by zero in the kernel; it means no blur, which counts as success.
  if (!(sigma > 0) || w <= 0 || h <= 0) return true;
  FrostBuf temp;
  frost_buf_init(&temp);
  if (!frost_buf_reserve(&temp, (u64)w * (u64)h * 4)) return false;
  FrostGaussKernel k;
  frost_gauss_kernel(&k, sigma);
  frost_gauss_pass(image, (u32*)temp.data, w, h, &k, false);
  frost_gauss_pass((const u32*)temp.data, image, w, h, &k, true);
  frost_buf_free(&temp);
  return true;
}

// ---------------------------------------------------------------- saturation, sampling and the overlay

void frost_saturate(u32* pixels, u64 count, i64 s) {
  if (s == 256) return;
  for (u64 i = 0; i < count; i++) {
    u32 p = pixels[i];
    i64 a = p >> 24;
    i64 c[3] = {p & 0xFF, p >> 8 & 0xFF, p >> 16 & 0xFF};
    // The weights add up to 256, so a grey pixel has l equal to its channels and stays as it is.
    i64 l = (54 * c[0] + 183 * c[1] + 19 * c[2]) >> 8;
    u32 o = (u32)a << 24;
    for (u32 k = 0; k < 3; k++) {
      i64 v = l + ((s * (c[k] - l)) >> 8);  // arithmetic: floors
      // With s = 300, a channel of 100 over l = 80 becomes 80 + 23 = 103. The upper bound is alpha
      // because the pixels are premultiplied.
      o |= (u32)clampi(v, 0, a) << (8 * k);
    }
    pixels[i] = o;
  }
}

u64 frost_sample(const u32* image, i64 w, i64 h, i64 level, i64 x, i64 y) {
  // x and y are in sixteenths of a full-size pixel, so a cell is 2^(level + 4) units: at level 2,
  // 100 is cell 1 with fraction 36 * 256 / 64 = 144. Positions outside stay on the edge, and w and
  // h must be at least 2 because the next cell is read too.
  i64 shift = level + 4, mask = ((i64)1 << shift) - 1;
  auto axis = [&](i64 v, i64 n, i64* cell, u64* frac) {
    *cell = v >> shift;
    *frac = (u64)(((v & mask) << 8) >> shift);
    if (v < 0) {
      *cell = 0;
      *frac = 0;
    } else if (*cell > n - 2) {
      *cell = n - 2;
      *frac = 255;
    }
  };
  i64 c, r;
  u64 f, g;
  axis(x, w, &c, &f);
  axis(y, h, &r, &g);
  const u32* r0 = image + r * w;
  const u32* r1 = r0 + w;
  u64 top = swar_lerp(swar_unpack(r0[c]), swar_unpack(r0[c + 1]), f);
  u64 bottom = swar_lerp(swar_unpack(r1[c]), swar_unpack(r1[c + 1]), f);
  return swar_lerp(top, bottom, g);
}

u64 frost_overlay(u64 backdrop, u32 overlay) { return swar_unpack(overlay) + swar_scale(backdrop, 255 - (overlay >> 24)); }

// ---------------------------------------------------------------- upscale

namespace {

struct ColumnEntry {
  u32 column;
  u32 fraction;
};

// Small-image cell and fraction of result position i (the centre of result
// pixel i maps to small position (u + 2i) / v).
inline void map_centre(i64 u, i64 v, i64 i, i64 n, u32* cell, u32* frac) {
  // With level 2 and margin 44, u = 85 and v = 8: pixel 0 gives cell 10 and fraction 5 * 256 / 8 =
  // 160, that is 10.625 = (44.5 - 2) / 4.
  i64 num = u + 2 * i;
  i64 q = num / v;
  i64 f = ((num - q * v) << 8) / v;
  if (q > n - 2) {
    *cell = (u32)(n - 2);
    *frac = 255;
  } else {
    *cell = (u32)q;
    *frac = (u32)f;
  }
}

// Only for a nonzero word: 0 means no offset and would decode to -0x8000.
inline i64 offset_dx(u32 o) { return (i64)(o & 0xFFFF) - 0x8000; }
inline i64 offset_dy(u32 o) { return (i64)(o >> 16) - 0x8000; }

}  // namespace

void frost_upscale(FrostState* s, i64 w, i64 h, i64 margin, i64 level, i64 sw, i64 sh, i64 fine_level, i64 fine_w,
                   i64 fine_h, i64 refraction_scale) {
  i64 t = (i64)1 << level, u = 2 * margin - t + 1, v = 2 * t;
  const u32* small = (const u32*)s->small.data;
  const u32* fine = refraction_scale > 0 ? (const u32*)s->fine.data : nullptr;
  const u8* mask = s->mask.data;
  const u32* overlay = (const u32*)s->overlay.data;
  const u32* offsets = (const u32*)s->offsets.data;
  const u32* spans = (const u32*)s->spans.data;
  u32* result = (u32*)s->result.data;
  u64* row = (u64*)s->row.data;
  ColumnEntry* columns = (ColumnEntry*)s->columns.data;

  for (i64 i = 0; i < w; i++) map_centre(u, v, i, sw, &columns[i].column, &columns[i].fraction);
  i64 fine_step = 8 * ((i64)1 << fine_level);
  for (i64 i = 0; i < h; i++) {
    u32 r0, g;
    map_centre(u, v, i, sh, &r0, &g);
    const u32* a = small + (i64)r0 * sw;
    const u32* b = a + sw;
    // The two small rows are blended once for the whole result row, so plain needs only one more
    // blend per pixel.
    for (i64 k = 0; k < sw; k++) row[k] = swar_lerp(swar_unpack(a[k]), swar_unpack(b[k]), g);

    i64 span_from = spans[2 * i], span_to = spans[2 * i + 1];
    if (span_to <= span_from) span_from = span_to = w;
    u32* out = result + i * w;
    const i64 base = i * w;
    i64 Y = (margin + i) * 16 + 8;
    auto plain = [&](i64 col) {
      const ColumnEntry& e = columns[col];
      return swar_lerp(row[e.column], row[e.column + 1], e.fraction);
    };
    auto edge = [&](i64 col) {
      u32 off = offsets[base + col];
      u64 G;
      if (off != 0) {
        i64 dx = offset_dx(off), dy = offset_dy(off);
        i64 X = (margin + col) * 16 + 8;
        // X and Y are pixel centres; taking off half a cell, 8 * t, makes them count from the
        // centre of the first cell, as frost_sample expects.
        G = frost_sample(small, sw, sh, level, X + dx - 8 * t, Y + dy - 8 * t);
        if (fine) {
          i64 m = frost_absi(dx) > frost_absi(dy) ? frost_absi(dx) : frost_absi(dy);
          // k is the share of the largest offset. At scale 160 the full offset gives 40960 / 161 =
          // 254 and a weight of 218, so the finer image gains towards the edge but never wholly
          // replaces the small one.
          i64 k = m * 256 / (refraction_scale + 1);
          if (k > 255) k = 255;
          u64 sharp = frost_sample(fine, fine_w, fine_h, fine_level, X + dx - fine_step, Y + dy - fine_step);
          G = swar_lerp(G, sharp, (u64)((k * 220) >> 8));
        }
      } else {
        G = plain(col);
      }
      u64 H = frost_overlay(G, overlay[base + col]);
      u8 m = mask[base + col];
      // Scaling alpha along with the colours turns coverage into transparency, which
      // frost_composite then blends.
      if (m < 255) H = swar_scale(H, m);
      out[col] = swar_pack(H);
    };
    for (i64 col = 0; col < span_from; col++) edge(col);
    for (i64 col = span_from; col < span_to; col++) out[col] = swar_pack(frost_overlay(plain(col), overlay[base + col]));
    for (i64 col = span_to; col < w; col++) edge(col);
  }
}

// ---------------------------------------------------------------- composite

void frost_composite(const FrostState* s, Canvas* c, i64 x, i64 y, i64 w, i64 h) {
  u32* px = (u32*)canvas_pixels(c);
  if (!px) return;
  i64 W = (i64)canvas_width(c), H = (i64)canvas_height(c);
  // Whole pixels inside the clip rectangle: a fractional clip edge excludes
  // its partial pixel, as for the soft shadow.
  double cl = canvas_clip_left(c), ct = canvas_clip_top(c), cr = canvas_clip_right(c), cb = canvas_clip_bottom(c);
  i64 left = clampi((i64)num_ceil(num_clamp(cl, 0, (double)W)), 0, W);
  i64 top = clampi((i64)num_ceil(num_clamp(ct, 0, (double)H)), 0, H);
  i64 right = clampi((i64)num_floor(num_clamp(cr, 0, (double)W)), 0, W);
  i64 bottom = clampi((i64)num_floor(num_clamp(cb, 0, (double)H)), 0, H);
  const u32* result = (const u32*)s->result.data;
  const u32* spans = (const u32*)s->spans.data;
  // The clip in box columns: x = -5 with left = 0 gives j0 = 5, so x + j stays on the canvas.
  i64 j0 = maxi(0, left - x), j1 = mini(w, right - x);
  if (j1 <= j0) return;
  for (i64 i = 0; i < h; i++) {
    i64 Y = y + i;
    if (Y < top || Y >= bottom) continue;
    const u32* src = result + i * w;
    u32* line = px + Y * W;
    i64 span_from = spans[2 * i], span_to = spans[2 * i + 1];
    if (span_to <= span_from) span_from = span_to = w;
    auto blend = [&](i64 from, i64 to) {
      for (i64 j = maxi(from, j0); j < mini(to, j1); j++) {
        u32 r = src[j];
        u32 a = r >> 24;
        if (a == 0) continue;
        if (a == 255) {
          line[x + j] = r;
          continue;
        }
        // The frost pixel is premultiplied and added as it is; only the canvas pixel is scaled, by
        // what alpha leaves.
        line[x + j] = swar_pack(swar_unpack(r) + swar_scale(swar_unpack(line[x + j]), 255 - a));
      }
    };
    blend(0, span_from);
    i64 c0 = maxi(span_from, j0), c1 = mini(span_to, j1);
    // Span pixels replace the canvas whatever their alpha; the blend calls before and after take
    // the rounded edge and the refracted band.
    if (c1 > c0) std::memcpy(line + x + c0, src + c0, (u64)(c1 - c0) * 4);
    blend(span_to, w);
  }
}
