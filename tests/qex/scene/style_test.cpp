// The style record and colour references: builders, state colours and
// opacity, reading with defaults and the responsive font size.
#include <gtest/gtest.h>

#include <cstring>

#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/tree/style.h"

namespace {

// These references do not hold the same kind of value: RED and BLUE are literal colours, while
// FALLBACK names palette entry 10, so a lookup that gives FALLBACK cannot be mistaken for either
// literal.
constexpr ColourRef RED = colour_ref_rgb(0xFF0000);
constexpr ColourRef BLUE = colour_ref_rgb(0x0000FF);
constexpr ColourRef FALLBACK = colour_ref_palette(10);

TEST(ColourRef, KindsValuesAndPick) {
  // The top byte is the kind: 0 literal, 1 palette, 2 none, 3 unset. The stray 0xAB has to be
  // dropped or it would be read as a kind.
  EXPECT_EQ(colour_ref_rgb(0xAB123456), 0x00123456u);
  // Bit 24 of the argument overlaps the palette tag. Adding the tag would give 0x02000005, the
  // none kind, so the index must not carry into the top byte.
  EXPECT_EQ(colour_ref_palette(0x1000005), 0x01000005u);
  EXPECT_EQ(colour_ref_none(), 0x02000000u);
  EXPECT_EQ(colour_ref_unset(), 0x03000000u);
  EXPECT_TRUE(colour_ref_paintable(RED));
  EXPECT_TRUE(colour_ref_paintable(colour_ref_palette(4)));
  EXPECT_FALSE(colour_ref_paintable(colour_ref_none()));
  EXPECT_FALSE(colour_ref_paintable(colour_ref_unset()));
  EXPECT_EQ(colour_ref_pick(RED, true, BLUE, true, FALLBACK), RED);
  EXPECT_EQ(colour_ref_pick(RED, false, BLUE, true, FALLBACK), BLUE);
  // A true flag is not enough: an unset reference is passed over and the next candidate is tried.
  EXPECT_EQ(colour_ref_pick(colour_ref_unset(), true, BLUE, true, FALLBACK), BLUE);
  EXPECT_EQ(colour_ref_pick(colour_ref_unset(), true, colour_ref_unset(), true, FALLBACK), FALLBACK);
  // None counts as a choice, so it ends the search even though it cannot be painted.
  EXPECT_EQ(colour_ref_pick(colour_ref_none(), true, BLUE, true, FALLBACK), colour_ref_none());
}

TEST(ColourRef, ResolvesAgainstTheTheme) {
  UiTheme theme;
  uitheme_init(&theme, false);
  EXPECT_EQ(uitheme_resolve(&theme, RED), 0xFF0000u);
  EXPECT_EQ(uitheme_resolve(&theme, colour_ref_palette(14)), uitheme_colour(&theme, 14));
  // Index 40 and the none reference both land on entry 10, so resolving gives a colour even where
  // there is nothing usable to look up.
  EXPECT_EQ(uitheme_resolve(&theme, colour_ref_palette(40)), uitheme_colour(&theme, 10));
  EXPECT_EQ(uitheme_resolve(&theme, colour_ref_none()), uitheme_colour(&theme, 10));
}

TEST(Style, InitialBaseBlock) {
  StyleProps p = style_initial();
  // No bit is set although several fields hold non-zero defaults. A field's value alone therefore
  // does not tell whether the style chose it.
  EXPECT_EQ(p.set_bits, 0u);
  EXPECT_EQ(p.opacity, 255);
  EXPECT_EQ(p.kerning, 1);
  EXPECT_EQ(p.gradient_dx, 0);
  EXPECT_EQ(p.gradient_dy, 1000);
  EXPECT_EQ(p.gradient_alpha, 255);
  EXPECT_EQ(p.spot_x, 500);
  EXPECT_EQ(p.spot_ry, 500);
  // Colours must start as unset explicitly, because an all-zero reference is literal black.
  for (ColourRef c : {p.background, p.border_colour, p.text_colour, p.outline_colour, p.text_shadow_colour,
                      p.text_gradient_colour, p.gradient_colour, p.shadow_colour, p.spot_colour})
    EXPECT_EQ(c, colour_ref_unset());
}

TEST(Style, BuildersWriteTheFieldAndItsBits) {
  StyleProps p = style_initial();
  // Every row starts from the same p, so each result carries the bits of one builder alone.
  struct Case {
    StyleProps got;
    u32 bits;
  } cases[] = {
      {style_with_background(p, RED), STYLE_BACKGROUND},
      {style_with_border(p, RED, 3), STYLE_BORDER_COLOUR | STYLE_BORDER_WIDTH},
      {style_with_border_width(p, 3), STYLE_BORDER_WIDTH},
      {style_with_text_colour(p, RED), STYLE_TEXT_COLOUR},
      {style_with_radius(p, 6), STYLE_RADIUS},
      {style_with_padding(p, 4, 5), STYLE_PADDING_X | STYLE_PADDING_Y},
      {style_with_font(p, 2, 18), STYLE_FONT_SLOT | STYLE_FONT_SIZE},
      {style_with_text_align(p, 1), STYLE_TEXT_ALIGN},
      {style_with_opacity(p, 200), STYLE_OPACITY},
  };
  // Equality, not a mask test, so a builder that sets an extra bit fails too.
  for (const Case& c : cases) EXPECT_EQ(c.got.set_bits, c.bits);
  // The indices below follow the row order above; a row inserted in the middle shifts them.
  EXPECT_EQ(cases[1].got.border_width, 3);
  EXPECT_EQ(cases[5].got.padding_y, 5);
  EXPECT_EQ(cases[6].got.font_slot, 2);
  EXPECT_EQ(cases[6].got.font_size, 18);
  EXPECT_EQ(cases[8].got.opacity, 200);
  // Opacity saturates while radius and alignment drop their high bits. Cutting 300 to 8 bits would
  // give 44, a nearly transparent widget.
  EXPECT_EQ(style_with_opacity(p, 300).opacity, 255);  // clamped
  EXPECT_EQ(style_with_radius(p, 0x10005).radius, 5);  // cut to 16 bits
  EXPECT_EQ(style_with_text_align(p, 0x102).text_align, 2);
  EXPECT_EQ(p.set_bits, 0u);  // the argument is a copy
}

TEST(Style, ValueOrDefaultTakesAnyOfTheBits) {
  StyleProps p = style_initial();
  // Writing the field directly skips the builder and leaves its bit clear, so the stored 9 is
  // ignored and the default 4 comes back.
  p.padding_x = 9;
  EXPECT_EQ(style_value_or_default(p, STYLE_PADDING_X | STYLE_PADDING_Y, p.padding_x, 4), 4);
  // One bit of the mask is enough: the bit for Y makes the read of padding_x return 9.
  p.set_bits |= STYLE_PADDING_Y;
  EXPECT_EQ(style_value_or_default(p, STYLE_PADDING_X | STYLE_PADDING_Y, p.padding_x, 4), 9);
  EXPECT_EQ(style_direction(p), 0u);
  // Same rule for direction: the 2 stays hidden behind 0 until its bit is set.
  p.direction = 2;
  EXPECT_EQ(style_direction(p), 0u);
  p.set_bits |= STYLE_DIRECTION;
  EXPECT_EQ(style_direction(p), 2u);
  EXPECT_FALSE(style_has_fixed_width(p));
  p.set_bits |= STYLE_FIXED_HEIGHT;
  p.fixed_height = 44;
  EXPECT_TRUE(style_has_fixed_height(p));
  EXPECT_EQ(style_fixed_height(p), 44);
}

// A colour is looked up in the state's override, then the base props, then the caller's fallback,
// and the first one that is claimed and not unset wins.
TEST(Style, StateColoursFallThroughOverrideBaseAndFallback) {
  Style s;
  style_init_full(&s);
  StyleOverride ov;
  style_override_init(&ov);
  // Hover override sets the background; pressed override claims it but leaves it unset.
  style_set_override(&s, STYLE_STATE_HOVER, style_override_with_background(ov, RED));
  StyleOverride unset_bg = ov;
  // The bit is set but the colour is unset, so the lookup has to check both. Pressed yields
  // FALLBACK now and BLUE once the base has a background.
  unset_bg.set_bits = STYLE_OVERRIDE_BACKGROUND;
  style_set_override(&s, STYLE_STATE_PRESSED, unset_bg);

  EXPECT_EQ(style_background_for(s, STYLE_STATE_HOVER, FALLBACK), RED);
  EXPECT_EQ(style_background_for(s, STYLE_STATE_NORMAL, FALLBACK), FALLBACK);  // overrides ignored at 0
  EXPECT_EQ(style_background_for(s, STYLE_STATE_PRESSED, FALLBACK), FALLBACK);
  s.props = style_with_background(s.props, BLUE);
  EXPECT_EQ(style_background_for(s, STYLE_STATE_PRESSED, FALLBACK), BLUE);
  EXPECT_EQ(style_background_for(s, STYLE_STATE_NORMAL, FALLBACK), BLUE);
  // None in the base is returned as it is; replacing it with the fallback would paint a background
  // the style turned off.
  s.props = style_with_background(s.props, colour_ref_none());
  EXPECT_EQ(style_background_for(s, STYLE_STATE_NORMAL, FALLBACK), colour_ref_none());

  // The base border is BLUE, so RED for the focused state shows that the override beats the base.
  s.props = style_with_border(s.props, BLUE, 1);
  StyleOverride focus = ov;
  focus.border_colour = RED;
  focus.text_colour = RED;
  focus.set_bits = STYLE_OVERRIDE_BORDER_COLOUR;
  style_set_override(&s, STYLE_STATE_FOCUSED, focus);
  EXPECT_EQ(style_border_colour_for(s, STYLE_STATE_FOCUSED, FALLBACK), RED);
  EXPECT_EQ(style_text_colour_for(s, STYLE_STATE_FOCUSED, FALLBACK), FALLBACK);  // its bit is clear
}

TEST(Style, OverrideSlotsAndOpacity) {
  Style s;
  style_init_full(&s);
  StyleOverride ov;
  style_override_init(&ov);
  ov.opacity = 90;
  ov.set_bits = STYLE_OVERRIDE_OPACITY;
  // Comparing the whole record shows that storing under state 0 or 6 changes nothing, neighbouring
  // slots included.
  Style before = s;
  style_set_override(&s, 0, ov);
  style_set_override(&s, 6, ov);
  EXPECT_EQ(memcmp(&before, &s, sizeof s), 0);
  style_set_override(&s, STYLE_STATE_SELECTED, ov);
  style_set_override(&s, STYLE_STATE_HOVER, style_override_with_background(ov, RED));
  // Reading state 0 is not refused the way writing is, so a caller that wants no override for the
  // normal state must test for it first.
  EXPECT_EQ(style_override_for(s, 0).background, RED);  // state 0 gives the hover override
  EXPECT_EQ(style_override_for(s, STYLE_STATE_SELECTED).opacity, 90);

  EXPECT_EQ(style_opacity_for(s, STYLE_STATE_SELECTED), 90);
  EXPECT_EQ(style_opacity_for(s, STYLE_STATE_NORMAL), 255);
  // Disabled has no override here, so it follows the base opacity: 255 now, 128 after the change
  // below.
  EXPECT_EQ(style_opacity_for(s, STYLE_STATE_DISABLED), 255);
  s.props = style_with_opacity(s.props, 128);
  EXPECT_EQ(style_opacity_for(s, STYLE_STATE_DISABLED), 128);
  EXPECT_EQ(style_opacity_for(s, STYLE_STATE_NORMAL), 128);
}

TEST(Style, ResponsiveFontSize) {
  // The size is base plus slope times width / 1000, rounded, then raised to min and finally
  // lowered to max. Width 100 gives 8 + 1 = 9, raised to 10. Width 0 skips the formula, which
  // would have given 10 instead of 30.
  struct Case {
    u16 min, max;
    i16 base;
    u16 slope;
    u64 width;
    u16 expect;
  } cases[] = {
      {10, 30, 8, 10, 0, 30},       // width 0: the maximum
      {10, 30, 8, 10, 1000, 18},    // 8 + 10
      {10, 30, 8, 10, 1049, 18},    // 10.49 rounds to 10
      {10, 30, 8, 10, 1050, 19},    // 10.5 rounds up
      {10, 30, 8, 10, 100, 10},     // below the minimum
      {10, 30, 8, 10, 5000, 30},    // above the maximum
      {10, 8, 0, 0, 500, 8},        // crossed bounds: the maximum wins
      {0, 20, -30, 10, 1000, 0},    // negative before the bounds
  };
  for (const Case& c : cases) {
    StyleProps p = style_initial();
    // The fields are written without their bits, so the result does not depend on set_bits.
    p.font_size_min = c.min;
    p.font_size_max = c.max;
    p.font_size_base = c.base;
    p.font_size_slope = c.slope;
    EXPECT_EQ(style_responsive_font_size(p, c.width), c.expect) << "width " << c.width;
  }
}

}  // namespace
