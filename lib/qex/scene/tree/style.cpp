// The style record: initial values, builders, state colours and the
// responsive font size.
#include "lib/qex/scene/tree/style.h"

// Fills in defaults while set_bits stays 0, so none of them counts as set: a merge copies nothing
// from a fresh block, and readers that test the bits use their own fallback.
StyleProps* style_init(StyleProps* p) {
  *p = StyleProps{};
  p->background = colour_ref_unset();
  p->border_colour = colour_ref_unset();
  p->text_colour = colour_ref_unset();
  p->opacity = 255;
  p->kerning = 1;
  p->outline_colour = colour_ref_unset();
  p->text_shadow_colour = colour_ref_unset();
  p->text_gradient_colour = colour_ref_unset();
  p->gradient_colour = colour_ref_unset();
  p->gradient_alpha = 255;
  p->gradient_colour_alpha = 255;
  p->gradient_dy = 1000;  // top to bottom
  p->shadow_colour = colour_ref_unset();
  p->spot_colour = colour_ref_unset();
  // Centre and radii of 500 per mille put the spot in the middle of the box, reaching its edges;
  // it stays undrawn while spot_strength is 0.
  p->spot_x = 500;
  p->spot_y = 500;
  p->spot_rx = 500;
  p->spot_ry = 500;
  return p;
}

StyleProps style_initial() {
  StyleProps p;
  style_init(&p);
  return p;
}

Style* style_init_full(Style* style) {
  style_init(&style->props);
  // Overrides need their own initialisation because their unset colours and opacity of 255 are not
  // zero values throughout.
  for (StyleOverride& ov : style->overrides) style_override_init(&ov);
  return style;
}

const StyleProps* style_props(const Style* style) { return &style->props; }
StyleProps* style_props(Style* style) { return &style->props; }

// Like the builders after it, takes and returns the block by value, so calls can be nested and the
// caller's block stays unchanged. Writing the field without its bit would have no effect on
// readers that test the bit.
StyleProps style_with_background(StyleProps base, ColourRef colour) {
  base.background = colour;
  base.set_bits |= STYLE_BACKGROUND;
  return base;
}

StyleProps style_with_border(StyleProps base, ColourRef colour, u64 width) {
  base.border_colour = colour;
  // The cast keeps the low 16 bits, so a width of 65537 is stored as 1; callers have to stay
  // within 65535.
  base.border_width = static_cast<u16>(width);
  base.set_bits |= STYLE_BORDER_COLOUR | STYLE_BORDER_WIDTH;
  return base;
}

StyleProps style_with_border_width(StyleProps base, u64 width) {
  base.border_width = static_cast<u16>(width);
  base.set_bits |= STYLE_BORDER_WIDTH;
  return base;
}

StyleProps style_with_text_colour(StyleProps base, ColourRef colour) {
  base.text_colour = colour;
  base.set_bits |= STYLE_TEXT_COLOUR;
  return base;
}

StyleProps style_with_radius(StyleProps base, u64 radius) {
  base.radius = static_cast<u16>(radius);
  base.set_bits |= STYLE_RADIUS;
  return base;
}

StyleProps style_with_padding(StyleProps base, u64 x, u64 y) {
  base.padding_x = static_cast<u16>(x);
  base.padding_y = static_cast<u16>(y);
  base.set_bits |= STYLE_PADDING_X | STYLE_PADDING_Y;
  return base;
}

StyleProps style_with_font(StyleProps base, u64 slot, u64 size) {
  base.font_slot = static_cast<u16>(slot);
  base.font_size = static_cast<u16>(size);
  base.set_bits |= STYLE_FONT_SLOT | STYLE_FONT_SIZE;
  return base;
}

StyleProps style_with_text_align(StyleProps base, u64 align) {
  base.text_align = static_cast<u8>(align);
  base.set_bits |= STYLE_TEXT_ALIGN;
  return base;
}

StyleProps style_with_opacity(StyleProps base, u64 opacity) {
  // Clamping comes before the cast: 300 becomes 255, while a bare cast to u8 would give 44.
  base.opacity = static_cast<u8>(opacity > 255 ? 255 : opacity);
  base.set_bits |= STYLE_OPACITY;
  return base;
}

// One set bit out of several in bits is enough to choose value. The caller reads the field itself,
// so this works for any property that fits i64.
i64 style_value_or_default(const StyleProps& base, u32 bits, i64 value, i64 fallback) {
  return (base.set_bits & bits) != 0 ? value : fallback;
}

u32 style_direction(const StyleProps& base) {
  return (base.set_bits & STYLE_DIRECTION) != 0 ? base.direction : 0;
}

bool style_has_fixed_width(const StyleProps& base) { return (base.set_bits & STYLE_FIXED_WIDTH) != 0; }
bool style_has_fixed_height(const StyleProps& base) { return (base.set_bits & STYLE_FIXED_HEIGHT) != 0; }
u16 style_fixed_width(const StyleProps& base) { return base.fixed_width; }
u16 style_fixed_height(const StyleProps& base) { return base.fixed_height; }

u16 style_responsive_font_size(const StyleProps& base, u64 reference_width) {
  if (reference_width == 0) return base.font_size_max;
  // Unsigned so that an absurd width wraps instead of overflowing.
  u64 grown = (static_cast<u64>(base.font_size_slope) * reference_width + 500) / 1000;
  // With base 12, slope 10 and width 800, grown is 8500 / 1000 = 8 and v is 20; bounds of 14 and
  // 18 then give 18. The division by 1000 also keeps grown within i64, even after a wrap.
  i64 v = base.font_size_base + static_cast<i64>(grown);
  if (v < base.font_size_min) v = base.font_size_min;
  if (v > base.font_size_max) v = base.font_size_max;
  // Both bounds are u16 and v now lies within their range, so the cast loses nothing.
  return static_cast<u16>(v);
}

StyleOverride* style_override_init(StyleOverride* ov) {
  ov->background = colour_ref_unset();
  ov->border_colour = colour_ref_unset();
  ov->text_colour = colour_ref_unset();
  // Has no effect until STYLE_OVERRIDE_OPACITY is set, since style_opacity_for tests that bit
  // first.
  ov->opacity = 255;
  ov->set_bits = 0;
  return ov;
}

StyleOverride style_override_with_background(StyleOverride ov, ColourRef colour) {
  ov.background = colour;
  ov.set_bits |= STYLE_OVERRIDE_BACKGROUND;
  return ov;
}

// The normal state has no override slot; states 1 to 5 map to array indices 0 to 4, so focused (3)
// is stored at index 2.
static bool style_state_valid(u32 state) {
  return state >= STYLE_STATE_HOVER && state <= STYLE_STATE_SELECTED;
}

void style_set_override(Style* style, u32 state, const StyleOverride& ov) {
  if (style_state_valid(state)) style->overrides[state - 1] = ov;
}

// A reference needs some slot to refer to, hence index 0 for states out of range. Callers must
// test for the normal state themselves, or they would read the hover override for it.
const StyleOverride& style_override_for(const Style& style, u32 state) {
  return style.overrides[style_state_valid(state) ? state - 1 : 0];
}

// One rule for the three state colours: the override of a non-normal state,
// then the base block, then the caller's fallback; unset never wins.
static ColourRef style_state_colour(const Style& style, u32 state, u8 override_bit, ColourRef override_colour,
                                    u32 base_bit, ColourRef base_colour, ColourRef fallback) {
  // Without the state test, a widget in the normal state would take its hover colours, because
  // style_override_for answers state 0 with the hover slot.
  bool override_set = state != STYLE_STATE_NORMAL && (style_override_for(style, state).set_bits & override_bit) != 0;
  return colour_ref_pick(override_colour, override_set, base_colour, (style.props.set_bits & base_bit) != 0,
                         fallback);
}

// This function and the two after it differ in the field and the pair of bits they pass. The bits
// come from separate sets: the background is 1 in both, but the text colour is 4 in both and the
// border colour 2, so keep each constant with its own set_bits.
ColourRef style_background_for(const Style& style, u32 state, ColourRef fallback) {
  const StyleOverride& ov = style_override_for(style, state);
  return style_state_colour(style, state, STYLE_OVERRIDE_BACKGROUND, ov.background, STYLE_BACKGROUND,
                            style.props.background, fallback);
}

ColourRef style_border_colour_for(const Style& style, u32 state, ColourRef fallback) {
  const StyleOverride& ov = style_override_for(style, state);
  return style_state_colour(style, state, STYLE_OVERRIDE_BORDER_COLOUR, ov.border_colour, STYLE_BORDER_COLOUR,
                            style.props.border_colour, fallback);
}

ColourRef style_text_colour_for(const Style& style, u32 state, ColourRef fallback) {
  const StyleOverride& ov = style_override_for(style, state);
  return style_state_colour(style, state, STYLE_OVERRIDE_TEXT_COLOUR, ov.text_colour, STYLE_TEXT_COLOUR,
                            style.props.text_colour, fallback);
}

// An override replaces the base opacity instead of multiplying it: base 200 with a hover value of
// 128 gives 128 on hover. Without either bit the result is 255, whatever the fields contain.
u8 style_opacity_for(const Style& style, u32 state) {
  if (state != STYLE_STATE_NORMAL && (style_override_for(style, state).set_bits & STYLE_OVERRIDE_OPACITY) != 0)
    return style_override_for(style, state).opacity;
  if ((style.props.set_bits & STYLE_OPACITY) != 0) return style.props.opacity;
  return 255;
}
