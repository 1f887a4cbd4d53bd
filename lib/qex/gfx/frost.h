// The frosted backdrop of a glass surface: a blurred, tinted and slightly
// desaturated copy of what lies behind a rounded box, with a soft light along
// its edge, optional grain and, in one style, a refraction that bends the
// backdrop near the edge.
//
// frost_rect computes it from the canvas itself: the region behind the box
// (with a margin) is downscaled, blurred, saturated, scaled back up through
// the refraction offsets and a precomputed light overlay, and composited
// under an anti-aliased rounded mask. Each of the five cache slots keeps the
// glass layers (mask, overlay, offsets) of its last box size, radius and
// parameters, and its last result, reused while the backdrop under the box
// hashes the same.
//
// The toolkit's glass tile draws it through frost_draw when the theme's frost
// level (metric 20) is not 0.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/frost_passes.h"

struct Canvas;
struct DrawContext;
struct UiTheme;

constexpr u64 FROST_SLOTS = 5;
constexpr i64 FROST_MAX_LEVEL = 4;     // the lanes of the downscale hold 2^4 x 2^4 pixels
constexpr i64 FROST_MAX_SIDE = 1 << 24;  // larger boxes are refused
// Beyond these the margin and the 16-bit offsets would overflow.
constexpr i64 FROST_MAX_BLUR = 4096;
constexpr i64 FROST_MAX_REFRACTION = 2047;
constexpr u64 FROST_STAGES = 5;  // content hash, downscale, blur and saturation, upscale, composite

// Modes of frost_rect.
constexpr u64 FROST_MODE_HASHED = 0;  // reuse the result while the source hashes the same
constexpr u64 FROST_MODE_KEYED = 1;   // reuse it whenever the key matches, without hashing
// Any other mode always recomputes.

struct FrostParams {
  u64 style;      // preset family: 1, 0, or any other value
  u64 strength;   // 0 off, 1, 2 and above stronger
  u8 dark;
  i64 blur_radius;  // of each box pass, in downscaled pixels
  i64 level;        // the backdrop is downscaled by 2^level
  i64 tint_r, tint_g, tint_b, tint_a;  // 0..255
  i64 saturation;   // 1/256; 256 keeps the colours
  i64 grain;        // amplitude in colour steps
  i64 refraction_band;      // width of the refracting edge band, pixels
  i64 refraction_strength;  // largest offset, pixels
  i64 highlight;  // 0..255
  i64 rim;        // 0..255
  i64 sheen;      // 0..255, a diagonal gloss from the top-left corner
  u8 gaussian;    // blur with a true Gaussian instead of box passes
  i64 hash_step;  // the content hash reads every step-th row and pixel
};

// One cache slot.
struct FrostState {
  u8 glass_valid;
  i64 glass_w, glass_h, glass_radius;
  u64 glass_key;
  FrostBuf mask;     // w x h coverage bytes
  FrostBuf overlay;  // w x h premultiplied light and tint pixels
  // w x h refraction offsets in sixteenths of a pixel: 0 none, else
  // (dx + 0x8000) | (dy + 0x8000) << 16.
  FrostBuf offsets;
  FrostBuf spans;    // per row the interior run (mask 255, no offset): start, end; 0, 0 none
  u8 result_valid;
  FrostBuf result;   // w x h premultiplied frost pixels
  u64 content_hash;
  u64 result_key;    // parameter hash mixed with the clip code
  i64 src_x0, src_y0, src_x1, src_y1;
  FrostBuf small;    // sw x sh downscaled backdrop
  FrostBuf fine;     // 2sw x 2sh backdrop one level finer (refraction only)
  FrostBuf temp;     // sw x sh for the box passes
  FrostBuf column_sums;  // sw 64-bit running sums
  FrostBuf row;      // sw unpacked pixels: the small image interpolated to one result row
  FrostBuf columns;  // w pairs: small-image column, fraction
  u64 recomputations, reuses;
  i64 stage_ns[FROST_STAGES];  // of the last computation
};

// Drawing.
// The toolkit's draw: the frost level and dark flag of the theme, the draw
// context's canvas as source and destination, mode 0. Geometry truncated
// toward zero. False when the level is 0, there is no canvas, the slot is
// above 4 or its memory is missing, or frost_rect fails.
bool frost_draw_on(const UiTheme* theme, DrawContext* dc, u64 slot, u64 style, double x, double y, double w, double h,
                   double radius);
// Metric 20 taken as unsigned, at most 2; 0 without a theme.
u64 frost_level_of(const UiTheme* theme);
// Strength 0 gives true at once; else the preset of (style, strength, dark)
// through frost_rect with one canvas as source and destination.
bool frost_apply(FrostState* s, Canvas* c, i64 x, i64 y, i64 w, i64 h, i64 radius, u64 style, u64 strength, bool dark,
                 u64 mode);
// True when done, also when there was nothing to do (strength 0, an empty
// box); false, drawing nothing, when a canvas has a GPU renderer or no
// pixels, the parameters are not usable, the box is beyond FROST_MAX_SIDE or
// a buffer cannot be had.
bool frost_rect(FrostState* s, Canvas* dst, const Canvas* src, i64 x, i64 y, i64 w, i64 h, i64 radius,
                const FrostParams* p, u64 mode);

// Slots and parameters.
// The slot's state, made on first use; null for a slot above 4 or without memory.
FrostState* frost_state(u64 slot);
void frost_state_init(FrostState* s);
void frost_params_default(FrostParams* p);
void frost_params_preset(FrostParams* p, u64 style, u64 strength, bool dark);
u64 frost_params_hash(const FrostParams* p);
// Level 0..4, blur radius 0..FROST_MAX_BLUR, refraction 0..FROST_MAX_REFRACTION.
bool frost_params_usable(const FrostParams* p);

// Building blocks.
// The rounded mask, light overlay, refraction offsets and interior runs of a
// w x h box; false without memory (the layers are then invalid).
bool frost_build_glass(FrostState* s, i64 w, i64 h, i64 radius, const FrostParams* p, u64 key);
// Hash of the pixels (x0, y0)-(x1, y1), every step-th row and, for step >= 2,
// every step-th pixel.
u64 frost_content_hash(const u32* pixels, u64 stride, i64 x0, i64 y0, i64 x1, i64 y1, i64 step);
// 0..1023 for the grain of pixel (x, y).
u64 frost_grain_hash(u64 x, u64 y);
u64 frost_clock_ns();
