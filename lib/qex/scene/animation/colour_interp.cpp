/*
 * Blends two packed colours by unpacking channels to units, interpolating them and packing the
 * result back into bytes. The premultiplied path weights each colour channel by its alpha; the
 * OKLab path decodes gamma, blends the three axes and converts back, with alpha blended
 * separately. Both end in the same packing step, which clamps units outside 0..1. No state is kept
 * between calls.
 */
#include "lib/qex/scene/animation/colour_interp.h"

#include <cmath>

namespace {

// The negated test sends NaN to 0 as well, so a bad t yields the first colour.
double clamp_t(double t) {
  if (!(t > 0.0)) return 0.0;
  return t > 1.0 ? 1.0 : t;
}

}  // namespace

double anim_lerp(double a, double b, double t) { return a + (b - a) * t; }

double anim_channel(Colour c, u32 shift) { return (double)((c >> shift) & 0xFF) / 255.0; }

// The range tests come before the cast because converting an out-of-range double to u8 is
// undefined. 0.5 gives 128.0 and so byte 128.
u8 anim_unit_to_byte(double x) {
  double v = x * 255.0 + 0.5;
  if (!(v > 0.0)) return 0;  // NaN included
  if (v > 255.0) return 255;
  return (u8)v;
}

Colour anim_pack(double a, double r, double g, double b) {
  return ((Colour)anim_unit_to_byte(a) << 24) | ((Colour)anim_unit_to_byte(r) << 16) |
         ((Colour)anim_unit_to_byte(g) << 8) | (Colour)anim_unit_to_byte(b);
}

Colour anim_colour_lerp(Colour c0, Colour c1, double t) {
  t = clamp_t(t);
  double a0 = anim_channel(c0, 24);
  double a1 = anim_channel(c1, 24);
  double a = a0 + (a1 - a0) * t;
  // Leaves before the division by a below; a fully transparent result has no colour to recover.
  if (a <= 0.0) return 0;
  double k[3];
  static constexpr u32 SHIFTS[3] = {16, 8, 0};
  for (u32 i = 0; i < 3; i++) {
    double k0 = anim_channel(c0, SHIFTS[i]);
    double k1 = anim_channel(c1, SHIFTS[i]);
    // Dividing by the blended alpha undoes the premultiplication. Halfway from 0x00000000 to
    // 0xFFFF0000, a is 0.5 and red is 0.5 / 0.5 = 1, giving 0x80FF0000: the red fades in without
    // darkening.
    k[i] = (k0 * a0 + (k1 * a1 - k0 * a0) * t) / a;
  }
  return anim_pack(a, k[0], k[1], k[2]);
}

double anim_srgb_to_linear(double x) {
  if (x <= 0.04045) return x / 12.92;
  return std::pow((x + 0.055) / 1.055, 2.4);
}

// Negative input from out-of-gamut colours takes the linear branch, so pow never gets a negative
// base, which would give NaN.
double anim_linear_to_srgb(double x) {
  if (x <= 0.0031308) return 12.92 * x;
  return 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

double anim_cbrt(double x) {
  if (x == 0.0) return 0.0;
  if (x < 0.0) return -std::pow(-x, 1.0 / 3.0);
  return std::pow(x, 1.0 / 3.0);
}

// Matrices of OKLab as published with it (Ottosson, 2020).
OkLab anim_oklab_from_rgb(double r, double g, double b) {
  double lr = anim_srgb_to_linear(r), lg = anim_srgb_to_linear(g), lb = anim_srgb_to_linear(b);
  double l = anim_cbrt(0.4122214708 * lr + 0.5363325363 * lg + 0.0514459929 * lb);
  double m = anim_cbrt(0.2119034982 * lr + 0.6806995451 * lg + 0.1073969566 * lb);
  double s = anim_cbrt(0.0883024619 * lr + 0.2817188376 * lg + 0.6299787005 * lb);
  return OkLab{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
               1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
               0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

UnitRgb anim_rgb_from_oklab(double l, double a, double b) {
  double l_ = l + 0.3963377774 * a + 0.2158037573 * b;
  double m_ = l - 0.1055613458 * a - 0.0638541728 * b;
  double s_ = l - 0.0894841775 * a - 1.2914855480 * b;
  double lc = l_ * l_ * l_, mc = m_ * m_ * m_, sc = s_ * s_ * s_;
  return UnitRgb{anim_linear_to_srgb(4.0767416621 * lc - 3.3077115913 * mc + 0.2309699292 * sc),
                 anim_linear_to_srgb(-1.2684380046 * lc + 2.6097574011 * mc - 0.3413193965 * sc),
                 anim_linear_to_srgb(-0.0041960863 * lc - 0.7034186147 * mc + 1.7076147010 * sc)};
}

// Colour is not weighted by alpha here, so the black in 0x00000000 does darken a blend towards an
// opaque colour.
Colour anim_colour_lerp_oklab(Colour c0, Colour c1, double t) {
  t = clamp_t(t);
  OkLab p = anim_oklab_from_rgb(anim_channel(c0, 16), anim_channel(c0, 8), anim_channel(c0, 0));
  OkLab q = anim_oklab_from_rgb(anim_channel(c1, 16), anim_channel(c1, 8), anim_channel(c1, 0));
  UnitRgb rgb = anim_rgb_from_oklab(anim_lerp(p.l, q.l, t), anim_lerp(p.a, q.a, t), anim_lerp(p.b, q.b, t));
  double alpha = anim_lerp(anim_channel(c0, 24), anim_channel(c1, 24), t);
  return anim_pack(alpha, rgb.r, rgb.g, rgb.b);
}
