// The style record of a widget: a block of base properties with one set bit
// per property (or group of properties), and five per-state overrides of the
// colours and the opacity. Painters read a property through its bit with a
// default of their own; the cascade of style rules merges base blocks bit by
// bit. Lengths are design units, per mille values thousandths. Pure functions
// on plain records; nothing allocates.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour_ref.h"

// Set bits of the base block. A group of fields shares one bit.
constexpr u32 STYLE_BACKGROUND = 0x1;
constexpr u32 STYLE_BORDER_COLOUR = 0x2;  // carries the border width along in a merge
constexpr u32 STYLE_TEXT_COLOUR = 0x4;
constexpr u32 STYLE_BORDER_WIDTH = 0x8;
constexpr u32 STYLE_RADIUS = 0x10;
constexpr u32 STYLE_PADDING_X = 0x20;
constexpr u32 STYLE_PADDING_Y = 0x40;
constexpr u32 STYLE_FONT_SIZE = 0x80;
constexpr u32 STYLE_FONT_WEIGHT = 0x100;
constexpr u32 STYLE_ITALIC = 0x200;
constexpr u32 STYLE_TEXT_ALIGN = 0x400;
constexpr u32 STYLE_OPACITY = 0x800;
constexpr u32 STYLE_FONT_SLOT = 0x1000;
constexpr u32 STYLE_LETTER_SPACING = 0x2000;
constexpr u32 STYLE_WORD_SPACING = 0x4000;
constexpr u32 STYLE_LINE_HEIGHT = 0x8000;  // line_height_permille and line_height
constexpr u32 STYLE_KERNING = 0x10000;
constexpr u32 STYLE_OUTLINE = 0x20000;
constexpr u32 STYLE_TEXT_SHADOW = 0x40000;
constexpr u32 STYLE_TEXT_GRADIENT = 0x80000;
constexpr u32 STYLE_FIXED_WIDTH = 0x100000;
constexpr u32 STYLE_FIXED_HEIGHT = 0x200000;
constexpr u32 STYLE_DIRECTION = 0x400000;
constexpr u32 STYLE_GRADIENT = 0x800000;
constexpr u32 STYLE_SHADOW = 0x1000000;
constexpr u32 STYLE_SPOT = 0x2000000;
constexpr u32 STYLE_RESPONSIVE_FONT = 0x4000000;

// Visual states (see widget_visual_state); 1..5 select an override.
constexpr u32 STYLE_STATE_NORMAL = 0;
constexpr u32 STYLE_STATE_HOVER = 1;
constexpr u32 STYLE_STATE_PRESSED = 2;
constexpr u32 STYLE_STATE_FOCUSED = 3;
constexpr u32 STYLE_STATE_DISABLED = 4;
constexpr u32 STYLE_STATE_SELECTED = 5;
constexpr u32 STYLE_OVERRIDE_COUNT = 5;

// Set bits of an override.
constexpr u8 STYLE_OVERRIDE_BACKGROUND = 1;
constexpr u8 STYLE_OVERRIDE_BORDER_COLOUR = 2;
constexpr u8 STYLE_OVERRIDE_TEXT_COLOUR = 4;
constexpr u8 STYLE_OVERRIDE_OPACITY = 8;

// The base block; field order is the record's layout.
struct StyleProps {
  ColourRef background;
  ColourRef border_colour;
  ColourRef text_colour;  // inherited
  u16 border_width;
  u16 radius;
  u16 padding_x;
  u16 padding_y;
  u16 font_size;    // inherited
  u16 font_weight;  // readers use 400 while the bit is clear
  u16 italic;
  u16 font_slot;   // 0 the draw context's font, 1..3 its font table; inherited
  u8 text_align;   // 0 start, 1 centre, 2 end
  u8 opacity;
  i16 letter_spacing;
  i16 word_spacing;
  u16 line_height_permille;  // of the font size
  u16 line_height;           // absolute; wins over the per mille value when not 0
  u8 kerning;
  u16 outline_width;
  i16 text_shadow_dx;
  i16 text_shadow_dy;
  ColourRef outline_colour;
  ColourRef text_shadow_colour;
  ColourRef text_gradient_colour;
  u16 fixed_width;
  u16 fixed_height;
  u8 direction;  // 0 automatic, 1 left to right, 2 right to left; inherited
  ColourRef gradient_colour;
  u8 gradient_alpha;         // of the background colour at the start
  u8 gradient_colour_alpha;  // of the gradient colour at the end
  i16 gradient_dx;           // direction in per mille
  i16 gradient_dy;
  i16 shadow_lift;
  u16 shadow_blur;
  u8 shadow_alpha;  // 0 draws no shadow
  ColourRef shadow_colour;
  ColourRef spot_colour;
  i16 spot_x;  // centre, per mille of the box
  i16 spot_y;
  u16 spot_rx;  // radii, per mille of the box
  u16 spot_ry;
  u16 spot_strength;  // alpha in per mille; 0 draws no spot
  u16 font_size_min;
  u16 font_size_max;
  i16 font_size_base;   // at reference width 0, before the bounds
  u16 font_size_slope;  // per mille of the reference width
  u32 set_bits;
};

struct StyleOverride {
  ColourRef background;
  ColourRef border_colour;
  ColourRef text_colour;
  u8 opacity;
  u8 set_bits;
};

// The base block comes first, so a Style can be read as its StyleProps.
struct Style {
  StyleProps props;
  StyleOverride overrides[STYLE_OVERRIDE_COUNT];  // states 1..5
};

// Initialisation.
StyleProps* style_init(StyleProps* props);
Style* style_init_full(Style* style);
StyleProps style_initial();
const StyleProps* style_props(const Style* style);
StyleProps* style_props(Style* style);

// Builders: a copy of the base block with the property written and its bit(s)
// added. Arguments are cut to the field's width; the opacity is clamped to 255.
StyleProps style_with_background(StyleProps base, ColourRef colour);
StyleProps style_with_border(StyleProps base, ColourRef colour, u64 width);
StyleProps style_with_border_width(StyleProps base, u64 width);
StyleProps style_with_text_colour(StyleProps base, ColourRef colour);
StyleProps style_with_radius(StyleProps base, u64 radius);
StyleProps style_with_padding(StyleProps base, u64 x, u64 y);
StyleProps style_with_font(StyleProps base, u64 slot, u64 size);
StyleProps style_with_text_align(StyleProps base, u64 align);
StyleProps style_with_opacity(StyleProps base, u64 opacity);

// Reading.
// value when any of the bits is set, else the default.
i64 style_value_or_default(const StyleProps& base, u32 bits, i64 value, i64 fallback);
u32 style_direction(const StyleProps& base);
bool style_has_fixed_width(const StyleProps& base);
bool style_has_fixed_height(const StyleProps& base);
u16 style_fixed_width(const StyleProps& base);
u16 style_fixed_height(const StyleProps& base);
// base + slope * width / 1000 (rounded, then truncated toward zero), raised to
// the minimum and then lowered to the maximum (so the maximum wins when the
// bounds cross); the maximum for width 0.
u16 style_responsive_font_size(const StyleProps& base, u64 reference_width);

// Overrides and state colours; a state is a visual state 0..5.
StyleOverride* style_override_init(StyleOverride* ov);
StyleOverride style_override_with_background(StyleOverride ov, ColourRef colour);
// States other than 1..5 are ignored.
void style_set_override(Style* style, u32 state, const StyleOverride& ov);
// States other than 1..5 give the hover override.
const StyleOverride& style_override_for(const Style& style, u32 state);
// The override's colour when the state is not 0 and the override sets it (and
// it is not unset); else the base colour when set and not unset; else the
// fallback. A none colour is returned like any other.
ColourRef style_background_for(const Style& style, u32 state, ColourRef fallback);
ColourRef style_border_colour_for(const Style& style, u32 state, ColourRef fallback);
ColourRef style_text_colour_for(const Style& style, u32 state, ColourRef fallback);
u8 style_opacity_for(const Style& style, u32 state);
