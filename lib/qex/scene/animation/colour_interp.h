// Mixing two colours 0xAARRGGBB for animation, in 64-bit floating point:
// in premultiplied sRGB (what property tweens use) or in the OKLab colour
// space (perceptually even steps, for state transitions that ask for it).
// Both clamp t to 0..1; channels become bytes by rounding x * 255 + 0.5,
// clamped to 0..255.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"

// A colour in OKLab: lightness L and the two opponent axes a and b.
struct OkLab {
  double l, a, b;
};

// Linear sRGB (or gamma-encoded sRGB; the functions say which) in units 0..1.
struct UnitRgb {
  double r, g, b;
};

Colour anim_colour_lerp(Colour c0, Colour c1, double t);
Colour anim_colour_lerp_oklab(Colour c0, Colour c1, double t);
// a + (b - a) * t, t not clamped.
double anim_lerp(double a, double b, double t);

// The channel at bit `shift` as a unit: ((c >> shift) & 0xFF) / 255.
double anim_channel(Colour c, u32 shift);
u8 anim_unit_to_byte(double x);
Colour anim_pack(double a, double r, double g, double b);

// sRGB transfer curve, both ways, on units.
double anim_srgb_to_linear(double x);
double anim_linear_to_srgb(double x);
// Real cube root; negative values keep their sign.
double anim_cbrt(double x);
// Gamma-encoded sRGB units to OKLab and back. The way back does not clamp:
// colours outside the sRGB gamut give units outside 0..1.
OkLab anim_oklab_from_rgb(double r, double g, double b);
UnitRgb anim_rgb_from_oklab(double l, double a, double b);
