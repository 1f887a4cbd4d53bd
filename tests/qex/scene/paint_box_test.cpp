/*
 * Checks box painting by drawing widgets into a small in-memory frame and reading single pixels
 * back. Most of the pixel tests build a PaintFixture, clear it, set style properties or flags on a
 * widget, paint it and compare chosen pixels with palette entries or plain colours. The first
 * tests call helper functions directly and need no canvas. Pixels persist between paints of one
 * fixture, so a test that paints several cases clears the frame in between. Fields written
 * straight into the style props also need their bit in set_bits.
 */
#include <gtest/gtest.h>

#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/tree/style.h"
#include "tests/qex/scene/paint_fixture.h"

namespace {

// One theme and UI scale to paint under. The scale is in thousandths, so 2000 means two pixels per
// unit.
struct Look {
  bool dark;
  u64 scale;
};
constexpr Look LOOKS[] = {{false, 1000}, {true, 1000}, {false, 2000}, {true, 2000}};

// Alpha replaces the top byte and is held between 1 and 255: 0 gives 0x01 and 999 gives 0xFF.
TEST(PaintBox, AlphaAndScale) {
  EXPECT_EQ(paint_with_alpha(0x123456, 0), 0x01123456u);
  EXPECT_EQ(paint_with_alpha(0xFF123456, 128), 0x80123456u);
  EXPECT_EQ(paint_with_alpha(0x123456, 999), 0xFF123456u);
  UiTheme t;
  uitheme_init(&t, 0);
  PaintContext pc{nullptr, nullptr};
  paint_ctx_init(&pc, &t, nullptr);
  struct Case { u64 scale; i64 v; double want; };
  // Results are rounded to whole pixels, and a non-zero size does not vanish: 3 at 1500 is 4.5 and
  // becomes 5, while 1 at 250 is 0.25 and becomes 1. Zero stays 0 and the sign is kept.
  const Case cases[] = {{1000, 0, 0}, {1000, 7, 7}, {500, 1, 1}, {1500, 3, 5}, {2000, -3, -6}, {250, 1, 1}};
  for (const Case& c : cases) {
    t.scale = c.scale;
    EXPECT_EQ(paint_scale_signed(&pc, c.v), c.want) << c.scale << " " << c.v;
  }
}

TEST(PaintBox, ContextDefaultsAndHook) {
  PaintContext pc{nullptr, nullptr};
  paint_ctx_init(&pc, nullptr, nullptr);
  EXPECT_EQ(paint_ctx_anim(&pc), nullptr);
  EXPECT_EQ(paint_ctx_clock(&pc), 0);
  EXPECT_EQ(pc.suppress_background, 0u);
  // Static because the hook is a plain function pointer, so its lambda cannot capture a local.
  static int calls = 0;
  pc.hook = [](AnimContext*, PaintContext*, WidgetNode*, i64 now) -> i64 { ++calls; return now + 1; };
  WidgetNode w = make_widget(WIDGET_BUTTON, 0, 0, 10, 10);
  EXPECT_EQ(paint_ctx_run_hook(&pc, &w), 0);  // no animation context: not called
  EXPECT_EQ(calls, 0);
  // Any non-null address will do here, since the lambda ignores its first argument.
  pc.anim = reinterpret_cast<AnimContext*>(&pc);
  pc.clock_ms = 41;
  // The hook's return value is passed through: clock 41 plus 1.
  EXPECT_EQ(paint_ctx_run_hook(&pc, &w), 42);
  // Labels are painted without the hook, other types with it.
  WidgetNode label = make_widget(WIDGET_LABEL, 0, 0, 10, 10);
  paint_widget(&pc, &label);
  EXPECT_EQ(calls, 1);
  paint_widget(&pc, &w);
  EXPECT_EQ(calls, 2);
}

// The states are plain numbers. For a button, 1, 2 and 5 give the faces 4, 5 and 14 that
// ButtonStates finds for hover, pressed and selected. The unknown type 99 falls back to the button
// face, while a switch and a label have no default background.
TEST(PaintBox, TypeDefaults) {
  struct Case { u32 type, state; ColourRef want; };
  const Case cases[] = {
      {WIDGET_BUTTON, 0, colour_ref_palette(3)},     {WIDGET_BUTTON, 1, colour_ref_palette(4)},
      {WIDGET_BUTTON, 2, colour_ref_palette(5)},     {WIDGET_BUTTON, 5, colour_ref_palette(14)},
      {WIDGET_BUTTON, 4, colour_ref_palette(3)},     {WIDGET_TAB, 1, colour_ref_palette(4)},
      {WIDGET_TEXT_FIELD, 3, colour_ref_palette(7)}, {WIDGET_TEXT_FIELD, 0, colour_ref_palette(6)},
      {WIDGET_PROGRESS, 0, colour_ref_palette(6)},   {WIDGET_SCROLLBAR, 0, colour_ref_palette(1)},
      {WIDGET_CARD, 0, colour_ref_palette(2)},       {WIDGET_SEPARATOR, 0, colour_ref_palette(9)},
      {WIDGET_DROPDOWN, 0, colour_ref_palette(3)},   {99, 0, colour_ref_palette(3)},
      {WIDGET_SWITCH, 1, colour_ref_none()},         {WIDGET_LABEL, 0, colour_ref_none()},
  };
  for (const Case& c : cases) EXPECT_EQ(paint_background_default(c.type, c.state), c.want) << c.type << "/" << c.state;
  EXPECT_EQ(paint_elevation_level(WIDGET_CARD), 2u);
  EXPECT_EQ(paint_elevation_level(WIDGET_PANEL), 1u);
  EXPECT_EQ(paint_elevation_level(WIDGET_GLASS_TILE), 2u);
  EXPECT_EQ(paint_border_default(WIDGET_TEXT_FIELD), colour_ref_palette(8));
  EXPECT_EQ(paint_border_default(WIDGET_TAB), colour_ref_none());
}

// A push button in every state, in both themes and at UI scales 1 and 2:
// its face, its border and its focus ring at chosen pixels.
TEST(PaintBox, ButtonStates) {
  for (const Look& look : LOOKS) {
    PaintFixture f;
    ASSERT_TRUE(f.init(160, 80, look.dark, look.scale));
    // Pixels per unit, used below to find a point between the border and the ring width.
    double s = double(look.scale) / 1000;
    struct Case { u32 flags; u32 face; bool ring; };
    // The face is a palette index. The last case shows that a disabled button gets no focus ring
    // even with the focused flag set.
    const Case cases[] = {
        {0, 3, false}, {WIDGET_HOVER, 4, false}, {WIDGET_PRESSED, 5, false}, {WIDGET_SELECTED, 14, false},
        {WIDGET_FOCUSED, 3, true}, {WIDGET_DISABLED | WIDGET_FOCUSED, 3, false},
    };
    for (const Case& c : cases) {
      // The frame is shared by all cases of a look, so the previous button has to be wiped first.
      f.clear(f.palette(UI_WINDOW_BG));
      WidgetNode w = make_widget(WIDGET_BUTTON, 10, 10, 120, 50);
      widget_set_flags(&w, c.flags);
      paint_widget(&f.pc, &w);
      SCOPED_TRACE(testing::Message() << "dark " << look.dark << " scale " << look.scale << " flags " << c.flags);
      EXPECT_EQ(f.at(70, 35), f.palette(c.face));
      // Left edge at mid-height: the border (1 unit) or the focus ring (2 units) over it.
      EXPECT_EQ(f.at(10, 35), f.palette(c.ring ? UI_ACCENT : UI_BORDER));
      // Picks a pixel that the ring covers and the border does not. At scale 1 it is x 11, past
      // the one-pixel border but inside the two-pixel ring; at scale 2 it is x 13, past the border
      // on 10 and 11 but inside the ring on 10 to 13.
      u32 inside = f.at(u64(10 + 1.5 * s), 35);
      EXPECT_EQ(inside, c.ring ? f.palette(UI_ACCENT) : f.palette(c.face));
      // Left of the widget, so neither border nor ring may spill outwards.
      EXPECT_EQ(f.at(5, 35), f.palette(UI_WINDOW_BG));
      if (look.dark && look.scale == 2000 && c.flags == WIDGET_FOCUSED) f.save("button_focused_dark_x2");
    }
  }
}

TEST(PaintBox, TextFieldFocusIsAnUnderline) {
  for (const Look& look : LOOKS) {
    PaintFixture f;
    ASSERT_TRUE(f.init(160, 80, look.dark, look.scale));
    WidgetNode w = make_widget(WIDGET_TEXT_FIELD, 10, 10, 120, 40);
    widget_set_focused(&w, true);
    paint_widget(&f.pc, &w);
    EXPECT_EQ(f.at(70, 30), f.palette(7));   // focused input background
    // The field covers rows 10 to 49, so this is its bottom row.
    EXPECT_EQ(f.at(70, 49), f.palette(UI_ACCENT));
    EXPECT_EQ(f.at(10, 30), f.palette(UI_BORDER));  // no ring on the sides
  }
}

TEST(PaintBox, NoneBackgroundStillPaintsBorderAndSuppressPaintsNothing) {
  PaintFixture f;
  ASSERT_TRUE(f.init(100, 60));
  u32 bg = f.palette(UI_WINDOW_BG);
  WidgetNode w = make_widget(WIDGET_BOX, 10, 10, 60, 30);
  // Width 2 at scale 1 fills columns 10 and 11, while the middle stays untouched because a plain
  // box has no background of its own.
  w.style.props = style_with_border(w.style.props, colour_ref_rgb(0xFF0000), 2);
  paint_background(&f.pc, &w);
  EXPECT_EQ(f.at(40, 25), bg);
  EXPECT_EQ(f.at(10, 25), 0xFF0000u);
  EXPECT_EQ(f.at(11, 25), 0xFF0000u);

  f.clear(bg);
  w.style.props = style_with_border(w.style.props, colour_ref_rgb(0xFF0000), 0);
  w.style.props = style_with_background(w.style.props, colour_ref_rgb(0x00FF00));
  paint_background(&f.pc, &w);
  EXPECT_EQ(f.at(10, 25), 0x00FF00u);  // a border of width 0 is not painted

  f.clear(bg);
  w.style.props = style_with_border(w.style.props, colour_ref_rgb(0xFF0000), 2);
  // Background, border and shadow are all set at this point, so the loop below proves that the
  // suppress flag stops each of them.
  w.style.props.set_bits |= STYLE_SHADOW;
  w.style.props.shadow_alpha = 200;
  w.style.props.shadow_blur = 4;
  f.pc.suppress_background = 1;
  paint_background(&f.pc, &w);
  for (u64 y = 0; y < 60; ++y)
    for (u64 x = 0; x < 100; ++x) ASSERT_EQ(f.at(x, y), bg);
}

TEST(PaintBox, ElevationShadowLevelsAndSwitch) {
  // Returns the pixel below the box for a given level and theme metric. It uses EXPECT_TRUE
  // because ASSERT cannot be used in a function that returns a value.
  auto below_card = [](u64 level, i64 metric18) {
    PaintFixture f;
    EXPECT_TRUE(f.init(120, 120));
    f.theme.metrics[UI_ELEVATION] = metric18;
    // On white, shadow shows as a lower value, so smaller means stronger in the checks below.
    f.clear(0xFFFFFF);
    paint_elevation_shadow(&f.pc, level, 20, 20, 60, 60, 8);
    return f.at(50, 85);  // just below the box, inside the spread of every level
  };
  EXPECT_EQ(below_card(0, 64), 0xFFFFFFu);
  EXPECT_LT(below_card(4, 64), 0xFFFFFFu);
  // Levels above 4 are treated as 4.
  EXPECT_EQ(below_card(9, 64), below_card(4, 64));
  // A metric of 0 turns elevation shadows off at every level tried here.
  EXPECT_EQ(below_card(4, 0), 0xFFFFFFu);
  EXPECT_LT(below_card(4, 64) & 0xFF, below_card(2, 64) & 0xFF);

  // A card's elevation shows below it; a card with a none background has none.
  PaintFixture f;
  ASSERT_TRUE(f.init(120, 120, true));
  WidgetNode card = make_widget(WIDGET_CARD, 20, 20, 60, 60);
  paint_widget(&f.pc, &card);
  EXPECT_EQ(f.at(50, 50), f.palette(UI_SURFACE));
  EXPECT_NE(f.at(50, 82), f.palette(UI_WINDOW_BG));
  f.clear(f.palette(UI_WINDOW_BG));
  // Removing the background also removes the elevation, so the pixel below the card goes back to
  // the window colour.
  card.style.props = style_with_background(card.style.props, colour_ref_none());
  paint_widget(&f.pc, &card);
  EXPECT_EQ(f.at(50, 82), f.palette(UI_WINDOW_BG));
}

TEST(PaintBox, SpotStrength) {
  // Paints a white spot on black and returns the blue channel at the centre, which then reads
  // directly as the spot's strength. A position of 500 thousandths of 80 pixels puts the centre at
  // 40.
  auto centre = [](u16 strength) {
    PaintFixture f;
    EXPECT_TRUE(f.init(80, 80));
    WidgetNode w = make_widget(WIDGET_BOX, 0, 0, 80, 80);
    w.style.props = style_with_background(w.style.props, colour_ref_rgb(0x000000));
    w.style.props.set_bits |= STYLE_SPOT;
    w.style.props.spot_colour = colour_ref_rgb(0xFFFFFF);
    w.style.props.spot_x = 500;
    w.style.props.spot_y = 500;
    w.style.props.spot_rx = 500;
    w.style.props.spot_ry = 500;
    w.style.props.spot_strength = strength;
    paint_background(&f.pc, &w);
    return f.at(40, 40) & 0xFF;
  };
  EXPECT_EQ(centre(0), 0u);
  EXPECT_EQ(centre(1), 0u);  // alpha 0: no spot
  EXPECT_LE(centre(2), 2u);
  EXPECT_GT(centre(1000), 240u);
  // Strength is capped at 1000.
  EXPECT_EQ(centre(1000), centre(5000));
}

TEST(PaintBox, GradientRunsAlongItsDirection) {
  PaintFixture f;
  ASSERT_TRUE(f.init(100, 40));
  WidgetNode w = make_widget(WIDGET_BOX, 0, 0, 100, 40);
  StyleProps& p = w.style.props;
  p = style_with_background(p, colour_ref_rgb(0x000000));
  p = style_with_radius(p, 0);
  p.set_bits |= STYLE_GRADIENT;
  p.gradient_colour = colour_ref_rgb(0xFFFFFF);
  p.gradient_alpha = 255;
  p.gradient_colour_alpha = 255;
  // A direction of 1000, 0 runs left to right, from the black background to the white gradient
  // colour.
  p.gradient_dx = 1000;
  p.gradient_dy = 0;
  paint_background(&f.pc, &w);
  u32 prev = 0;
  for (u64 x = 0; x < 100; x += 10) {
    EXPECT_GE(f.at(x, 20) & 0xFF, prev);
    prev = f.at(x, 20) & 0xFF;
  }
  // An even ramp over 100 pixels would give about 6 at x 2, 249 at x 97 and 129 at x 50; the
  // limits leave room around those values.
  EXPECT_LT(f.at(2, 20) & 0xFF, 60u);
  EXPECT_GT(f.at(97, 20) & 0xFF, 195u);
  EXPECT_NEAR(double(f.at(50, 20) & 0xFF), 128, 12);
  EXPECT_EQ(f.at(50, 5), f.at(50, 35));  // nothing changes across the direction
}

}  // namespace
