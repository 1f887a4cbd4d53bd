/*
 * Paints single widgets into a small in-memory canvas and reads pixels back to check where each
 * part lies and which palette colour it has. Most tests follow one path: initialise a
 * PaintFixture, build a node with make_widget, set its value and flags, call wpaint_widget, then
 * sample points worked out from the node's rectangle and the theme scale. Painting adds to what
 * the canvas already holds, so a test that paints again clears it first wherever old pixels could
 * be mistaken for new ones. Geometry helpers such as the slider's cell and the scroll thumb are
 * also checked directly, without pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lib/qex/scene/animation/anim_ctx.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_frost.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/scene/paint/wpaint.h"
#include "tests/qex/scene/paint_fixture.h"

namespace {

// One theme variant. The scale is in thousandths, so 2000 doubles the sizes, and tests derive
// their expected pixels from it.
struct Look {
  bool dark;
  u64 scale;
};
constexpr Look LOOKS[] = {{false, 1000}, {true, 1000}, {false, 2000}, {true, 2000}};

// Counts the pixels close to a colour in a rectangle whose right and bottom edges are excluded.
// The small tolerance accepts rounding but leaves out most blended edge pixels, so callers compare
// the count with a loose lower bound or with zero.
u64 count_near(const PaintFixture& f, u32 colour, u64 x0, u64 y0, u64 x1, u64 y1) {
  u64 n = 0;
  for (u64 y = y0; y < y1; ++y)
    for (u64 x = x0; x < x1; ++x) n += colour_distance(f.at(x, y), colour) < 6;
  return n;
}

TEST(WPaint, ControlSize) {
  PaintFixture f;
  ASSERT_TRUE(f.init(4, 4));
  struct Case { u64 scale; double h, want; };
  // The results fit the height less 2, capped at 20 times the scale: 16 gives 14, and 100 gives 20
  // or, at double scale, 40. Height 9 would give 7 and is raised to 8. Heights 0 and 2 leave
  // nothing after the margin and get the full 20.
  for (const Case& c : {Case{1000, 16, 14}, Case{1000, 9, 8}, Case{1000, 100, 20}, Case{2000, 100, 40},
                        Case{2000, 30, 28}, Case{1000, 0, 20}, Case{1000, 2, 20}}) {
    f.theme.scale = c.scale;
    WidgetNode w = make_widget(WIDGET_SWITCH, 0, 0, 100, c.h);
    EXPECT_EQ(wpaint_control_size(&f.pc, &w), c.want) << c.scale << " " << c.h;
  }
}

TEST(WPaint, TypesWithoutAPainterOfTheirOwnUseTheGenericOne) {
  for (u32 type : {WIDGET_BOX, WIDGET_LABEL, WIDGET_BUTTON, WIDGET_TEXT_FIELD, WIDGET_BUTTON_VARIANT}) {
    PaintFixture a, b;
    ASSERT_TRUE(a.init(120, 50));
    ASSERT_TRUE(b.init(120, 50));
    WidgetNode w = make_widget(type, 5, 5, 110, 40, "Text");
    // A false result must also mean that nothing was drawn: this call runs on the same canvas that
    // is compared with the generic painter's below.
    EXPECT_FALSE(wpaint_by_type(&a.pc, &w));
    wpaint_widget(&a.pc, &w);
    paint_widget(&b.pc, &w);
    EXPECT_EQ(a.pixels, b.pixels) << type;
  }
}

TEST(WPaint, CheckBoxAndRadioStates) {
  for (const Look& look : LOOKS) {
    // The side of the mark. The widget is 80 high, enough for the full size at both scales, so it
    // is 20 or 40.
    double s = 20.0 * double(look.scale) / 1000;
    struct Case { u32 type; u64 value; u32 flags; };
    // Any value but 0 is on, as 7 shows; 2 gives a check box the dash instead of the check mark.
    const Case cases[] = {
        {WIDGET_CHECKBOX, 0, 0}, {WIDGET_CHECKBOX, 1, 0}, {WIDGET_CHECKBOX, 7, WIDGET_HOVER},
        {WIDGET_CHECKBOX, 2, 0}, {WIDGET_CHECKBOX, 1, WIDGET_DISABLED}, {WIDGET_CHECKBOX, 1, WIDGET_FOCUSED},
        {WIDGET_RADIO, 0, 0},    {WIDGET_RADIO, 1, 0},                  {WIDGET_RADIO, 1, WIDGET_DISABLED},
    };
    for (const Case& c : cases) {
      PaintFixture f;
      ASSERT_TRUE(f.init(240, 100, look.dark, look.scale));
      WidgetNode w = make_widget(c.type, 10, 10, 220, 80, "Option");
      widget_set_value(&w, c.value);
      widget_set_flags(&w, c.flags);
      wpaint_widget(&f.pc, &w);
      SCOPED_TRACE(testing::Message() << "dark " << look.dark << " scale " << look.scale << " type " << c.type
                                      << " value " << c.value << " flags " << c.flags);
      // The mark sits at the widget's left edge, centred vertically: its top is 10 + (80 - 20) / 2
      // = 40 at normal scale and 30 at double scale.
      double mx = 10, my = 10 + (80 - s) / 2;
      bool on = c.value != 0, disabled = c.flags & WIDGET_DISABLED;
      // A disabled mark keeps the input background even when it is on; only the sign inside it
      // tells the two apart.
      u32 fill = on && !disabled ? f.palette(UI_ACCENT) : f.palette(UI_INPUT_BG);
      // Fill in the mark's top-left quarter, clear of the check mark and the dot.
      EXPECT_EQ(f.at(u64(mx + s * 0.25), u64(my + s * 0.2)), fill);
      bool border = !on || disabled;
      if (c.flags & WIDGET_FOCUSED) {
        EXPECT_EQ(f.at(u64(mx + s / 2), u64(my - 1)), f.palette(UI_ACCENT));  // the ring outside the mark
      } else {
        // An enabled mark that is on has no border of its own colour, so its edge shows the fill.
        // The tolerance allows for blending at the edge.
        EXPECT_LT(colour_distance(f.at(u64(mx), u64(my + s / 2)), border ? f.palette(UI_BORDER) : fill), 12u);
      }
      // The mark itself.
      u32 mark = disabled ? f.palette(UI_TEXT_FAINT) : f.palette(UI_TEXT_ON_ACCENT);
      u64 marks = count_near(f, mark, u64(mx), u64(my), u64(mx + s), u64(my + s));
      if (on) {
        EXPECT_GT(marks, u64(s * 0.5));
      } else {
        EXPECT_EQ(marks, 0u);
      }
      if (c.type == WIDGET_CHECKBOX && c.value == 2) {  // a dash across the middle
        EXPECT_EQ(f.at(u64(mx + s / 2), u64(my + s / 2)), mark);
      }
      // The side label starts after the mark and the gap.
      u64 text = count_near(f, f.palette(disabled ? UI_TEXT_FAINT : UI_TEXT), u64(mx + s + 8 * s / 20), 10, 230, 90);
      EXPECT_GT(text, 10u);
      // The gap is 8 pixels at normal scale: the mark ends at x 30 and the label may start at 38.
      // Columns 30 to 36 must hold no text colour, which leaves one column for a glyph's soft
      // edge.
      EXPECT_EQ(count_near(f, f.palette(disabled ? UI_TEXT_FAINT : UI_TEXT), u64(mx + s), 10, u64(mx + s + 7 * s / 20), 90), 0u);
      if (!look.dark && look.scale == 2000 && c.type == WIDGET_CHECKBOX && c.value == 1 && c.flags == 0)
        f.save("check_box_on_x2");
    }
  }
}

TEST(WPaint, SwitchKnobPositionAndSize) {
  for (const Look& look : LOOKS) {
    double s = 20.0 * double(look.scale) / 1000;
    // Reads the colour at the expected knob centre, then counts the pixels of that colour along
    // the track's middle row. At normal scale the track is 40 wide from x 10, with the centre at
    // 20 when off and 40 when on. A knob in the wrong place would yield another colour and fail
    // the caller's colour check.
    auto knob_width = [&](u64 value, u32 flags, u32* colour) {
      PaintFixture f;
      EXPECT_TRUE(f.init(200, 80, look.dark, look.scale));
      WidgetNode w = make_widget(WIDGET_SWITCH, 10, 10, 180, 60, "Wi-Fi");
      widget_set_value(&w, value);
      widget_set_flags(&w, flags);
      wpaint_widget(&f.pc, &w);
      double ty = 10 + (60 - s) / 2;
      double kc = value ? 10 + 1.5 * s : 10 + 0.5 * s;  // knob centre
      *colour = f.at(u64(kc), u64(ty + s / 2));
      u64 n = 0;
      for (u64 x = 10; x < u64(10 + 2 * s); ++x) n += colour_distance(f.at(x, u64(ty + s / 2)), *colour) < 6;
      if (!look.dark && look.scale == 1000 && value && !flags) f.save("switch_on_x1");
      return n;
    };
    u32 c;
    u64 off = knob_width(0, 0, &c);
    EXPECT_EQ(c, PaintFixture().palette(0) * 0 + [&] { PaintFixture g; g.init(1, 1, look.dark); return g.palette(UI_TEXT_MUTED); }());
    u64 on = knob_width(1, 0, &c);
    // The fixture inside knob_width is gone by now, so a one pixel fixture of the same theme
    // supplies the palette.
    EXPECT_EQ(c, [&] { PaintFixture g; g.init(1, 1, look.dark); return g.palette(UI_TEXT_ON_ACCENT); }());
    u64 hover = knob_width(1, WIDGET_HOVER, &c);
    u64 pressed = knob_width(1, WIDGET_HOVER | WIDGET_PRESSED, &c);
    knob_width(1, WIDGET_DISABLED, &c);
    EXPECT_EQ(c, [&] { PaintFixture g; g.init(1, 1, look.dark); return g.palette(UI_TEXT_FAINT); }());
    // At normal scale the knob is 12 wide, or 14 under the pointer. The 2 pixels of slack cover
    // its soft edges.
    EXPECT_NEAR(double(off), 0.6 * s, 2);
    EXPECT_NEAR(double(on), 0.6 * s, 2);
    EXPECT_NEAR(double(hover), 0.7 * s, 2);
    // Pressing cancels the growth from hover although both flags are set.
    EXPECT_EQ(pressed, on);
  }
}

TEST(WPaint, SliderGeometryAndPixels) {
  PaintFixture f;
  ASSERT_TRUE(f.init(240, 60));
  WidgetNode w = make_widget(WIDGET_SLIDER, 10, 20, 200, 20);
  widget_set_value(&w, 500);
  Rect cell = wpaint_slider_thumb_cell(&f.pc, &w);
  // The thumb travels the length less its own cell: 10 + (200 - 20) * 500 / 1000 = 100. The track
  // is 4 high and centred, so it starts at 20 + (20 - 4) / 2 = 28.
  EXPECT_EQ(cell.x, 100);
  EXPECT_EQ(cell.w, 20);
  Rect track = wpaint_slider_track_rect(&f.pc, &w);
  EXPECT_EQ(track.y, 28);
  EXPECT_EQ(track.h, 4);
  widget_set_value(&w, 5000);  // clamped
  // 5000 counts as 1000, the end of the range: 10 + 180 = 190.
  EXPECT_EQ(wpaint_slider_thumb_cell(&f.pc, &w).x, 190);
  widget_set_value(&w, 500);
  wpaint_widget(&f.pc, &w);
  EXPECT_EQ(f.at(60, 30), f.palette(UI_ACCENT));     // filled part of the track
  EXPECT_EQ(f.at(160, 30), f.palette(UI_INPUT_BG));  // the rest
  EXPECT_LT(colour_distance(f.at(100, 30), f.palette(UI_BORDER)), 12u);  // the ring's left edge
  EXPECT_EQ(f.at(110, 30), f.palette(UI_ACCENT));    // the dot
  EXPECT_EQ(f.at(103, 30), f.palette(UI_SURFACE));   // between ring and dot
  // Vertical: 0 at the top.
  WidgetNode v = make_widget(WIDGET_SLIDER, 0, 0, 20, 200);
  widget_set_value(&v, 1000);
  // A slider taller than it is wide runs vertically, and the full value puts the cell at 200 - 20
  // = 180.
  EXPECT_EQ(wpaint_slider_thumb_cell(&f.pc, &v).y, 180);
  // Disabled: the fill in palette 9, the dot in palette 12.
  f.clear(f.palette(UI_WINDOW_BG));
  // The value is still 500, so the points sampled above lie on the same parts.
  widget_set_disabled(&w, true);
  wpaint_widget(&f.pc, &w);
  EXPECT_EQ(f.at(60, 30), f.palette(UI_DIVIDER));
  EXPECT_EQ(f.at(110, 30), f.palette(UI_TEXT_FAINT));
}

TEST(WPaint, ProgressBar) {
  for (const Look& look : LOOKS) {
    PaintFixture f;
    ASSERT_TRUE(f.init(140, 40, look.dark, look.scale));
    u64 t = 4 * look.scale / 1000;
    WidgetNode w = make_widget(WIDGET_PROGRESS, 10, 10, 100, 20);
    widget_set_value(&w, 5);
    wpaint_widget(&f.pc, &w);
    // 5 of 1000 would fill half a pixel of the 100 wide bar; the fill is widened to the bar's
    // thickness, 4 at normal scale, so its middle is at x 12.
    EXPECT_EQ(f.at(10 + t / 2, 20), f.palette(UI_ACCENT));  // at least the bar's height
    EXPECT_EQ(f.at(10 + t + 3, 20), f.palette(UI_DIVIDER));
    EXPECT_EQ(f.at(60, 12), f.palette(UI_WINDOW_BG));  // no box of its own
    widget_set_value(&w, 700);
    wpaint_widget(&f.pc, &w);
    // 700 of 1000 fills 70 pixels and ends at x 80. The canvas needs no clearing, because the
    // longer fill covers the shorter one.
    EXPECT_EQ(f.at(75, 20), f.palette(UI_ACCENT));
    EXPECT_EQ(f.at(90, 20), f.palette(UI_DIVIDER));
  }
}

TEST(WPaint, ScrollThumb) {
  PaintFixture f;
  ASSERT_TRUE(f.init(40, 240));
  struct Case { double w, h, measured; u64 value; u32 flags; double x, y, tw, th; };
  // The track is the length less 2 at each end, so 204 leaves 200, and measured is the visible
  // share in thousandths: 500 gives a thumb of 100, which value 1000 moves to 2 + 100 = 102. A
  // share of 0 or above 1000 becomes a third, 66.6. A share of 50 gives 10, raised to the minimum
  // of 24, but a track of 10 limits the thumb to 10. Hover widens it from 2 to 6. The last row is
  // horizontal.
  const Case cases[] = {
      {10, 204, 500, 0, 0, 4, 2, 2, 100},        {10, 204, 500, 1000, 0, 4, 102, 2, 100},
      {10, 204, 0, 0, 0, 4, 2, 2, 66.6},         {10, 204, 1500, 0, 0, 4, 2, 2, 66.6},
      {10, 14, 500, 0, 0, 4, 2, 2, 10},          {10, 204, 50, 0, WIDGET_HOVER, 2, 2, 6, 24},
      {204, 10, 500, 500, 0, 52, 4, 100, 2},
  };
  for (const Case& c : cases) {
    WidgetNode w = make_widget(WIDGET_SCROLLBAR, 0, 0, c.w, c.h);
    widget_set_value(&w, c.value);
    widget_set_flags(&w, c.flags);
    // The share is stored in both dimensions so that one table serves both orientations.
    widget_set_measured_size(&w, c.measured, c.measured);
    double x, y, tw, th;
    wpaint_scroll_thumb(&f.pc, &w, &x, &y, &tw, &th);
    EXPECT_NEAR(x, c.x, 0.1);
    EXPECT_NEAR(y, c.y, 0.1);
    EXPECT_NEAR(tw, c.tw, 0.1);
    EXPECT_NEAR(th, c.th, 0.1);
  }
  WidgetNode w = make_widget(WIDGET_SCROLLBAR, 10, 10, 10, 204);
  // A vertical bar takes its share from the height. Half of the 200 track puts the thumb from y 12
  // to 112, so y 60 is on it and y 150 below it.
  widget_set_measured_size(&w, 0, 500);
  wpaint_widget(&f.pc, &w);
  EXPECT_EQ(f.at(15, 60), f.palette(UI_TEXT_MUTED));
  EXPECT_EQ(f.at(11, 60), f.palette(UI_WINDOW_BG));  // no track unless hovered
  // Pressed alone, without hover, is enough to bring up the track and the stronger thumb colour.
  widget_set_pressed(&w, true);
  wpaint_widget(&f.pc, &w);
  EXPECT_EQ(f.at(15, 60), f.palette(UI_TEXT));
  EXPECT_EQ(f.at(11, 150), f.palette(UI_PANEL_BG));
}

TEST(WPaint, SwitchAnimatesOnAFakeClock) {
  PaintFixture f;
  ASSERT_TRUE(f.init(120, 40));
  AnimContext ctx;
  anim_ctx_init(&ctx);
  f.pc.anim = &ctx;
  WidgetNode w = make_widget(WIDGET_SWITCH, 0, 0, 100, 40);
  // Paints one frame at the given time and returns the first column of the knob in row 20, or -1.
  // The clock is set before painting because the tweens read it from the paint context. Both knob
  // colours are accepted, since switching on changes one into the other, and the search stops at
  // 40, the track's width.
  auto knob_left = [&](i64 now) {
    f.clear(f.palette(UI_WINDOW_BG));
    f.pc.clock_ms = now;
    wpaint_widget(&f.pc, &w);
    for (u64 x = 0; x < 40; ++x)
      if (colour_distance(f.at(x, 20), f.palette(UI_TEXT_MUTED)) < 16 ||
          colour_distance(f.at(x, 20), f.palette(UI_TEXT_ON_ACCENT)) < 16)
        return i64(x);
    return i64(-1);
  };
  // The knob is 12 wide around x 10, so it starts at 4. This first frame also gives the tweens
  // their starting values: a first request never animates, and without it the switch would jump
  // straight to on.
  EXPECT_EQ(knob_left(0), 4);  // off: centred in the left half
  EXPECT_FALSE(anim_needs_redraw(&ctx));
  widget_set_value(&w, 1);
  EXPECT_EQ(knob_left(0), 4);  // the run starts where the knob is
  EXPECT_TRUE(anim_has_partial_damage(&ctx));
  // Marks the frame as shown and drops its redraw request; otherwise the later checks would see
  // the old one.
  anim_ctx_frame_taken(&ctx);
  knob_left(60);  // halfway the knob's colour is blending too: read its progress
  EXPECT_TRUE(anim_needs_redraw(&ctx));
  // The next lines read slot 0, so the test stops here unless that slot belongs to this widget's
  // progress.
  ASSERT_EQ(ctx.tween_keys[0], &w);
  ASSERT_EQ(ctx.tween_properties[0], WPAINT_TWEEN_PROGRESS);
  EXPECT_GT(ctx.tweens[0].progress, 0.5);
  EXPECT_LT(ctx.tweens[0].progress, 1.0);
  anim_ctx_frame_taken(&ctx);
  // The run is over: the on centre is x 30, and 30 - 6 = 24.
  EXPECT_EQ(knob_left(167), 24);
  anim_ctx_frame_taken(&ctx);
  knob_left(300);
  EXPECT_FALSE(anim_needs_redraw(&ctx));
}

TEST(WPaint, DropDown) {
  for (const Look& look : LOOKS) {
    PaintFixture f;
    ASSERT_TRUE(f.init(220, 60, look.dark, look.scale));
    WidgetNode w = make_widget(WIDGET_DROPDOWN, 10, 10, 200, 40, "Automatic");
    wpaint_widget(&f.pc, &w);
    EXPECT_EQ(f.at(10, 30), f.palette(UI_BORDER));
    // Just inside the top border and above the text, where only the control's fill can show.
    EXPECT_EQ(f.at(100, 12 + look.scale / 1000), f.palette(UI_CONTROL));
    double pad = 16.0 * double(look.scale) / 1000, c = 12.0 * double(look.scale) / 1000;
    // The chevron's box ends one padding before the right edge at 210: columns 182 to 193 at
    // normal scale, 154 to 177 at double scale.
    EXPECT_GT(count_near(f, f.palette(UI_TEXT), u64(210 - pad - c), 10, u64(210 - pad), 50), 4u);  // chevron
    std::vector<u32> first = f.pixels;
    f.clear(f.palette(UI_WINDOW_BG));
    wpaint_widget(&f.pc, &w);
    // Painting the same node twice must give the same pixels, so whatever look the painter adds
    // for this type can't build up from frame to frame.
    EXPECT_EQ(f.pixels, first);
    // Its own border stays.
    f.clear(f.palette(UI_WINDOW_BG));
    w.style.props = style_with_border(w.style.props, colour_ref_rgb(0xFF0000), 3);
    wpaint_widget(&f.pc, &w);
    // x 12 is the third column of the widget, which is red only if the node's own width of 3 is
    // kept as well as its colour.
    EXPECT_EQ(f.at(12, 30), 0xFF0000u);
    if (look.dark && look.scale == 2000) f.save("drop_down_dark_x2");
  }
}

TEST(WPaint, TabsFollowTheirSelection) {
  for (const Look& look : LOOKS) {
    PaintFixture f;
    ASSERT_TRUE(f.init(200, 60, look.dark, look.scale));
    u32 bg = f.palette(UI_WINDOW_BG);
    WidgetNode w = make_widget(WIDGET_TAB, 10, 10, 160, 40, "General");
    // Clearing matters here: an unselected tab draws no fill, so pixels of the previous state
    // would otherwise remain.
    auto paint = [&] {
      f.clear(bg);
      wpaint_widget(&f.pc, &w);
    };
    paint();
    EXPECT_EQ(f.at(14, 30), bg);  // unselected: no fill
    EXPECT_GT(count_near(f, f.palette(UI_TEXT_MUTED), 10, 10, 170, 50), 5u);
    widget_set_hover(&w, true);
    paint();
    EXPECT_EQ(f.at(14, 30), f.palette(UI_CONTROL_HOVER));
    widget_set_hover(&w, false);
    widget_set_selected(&w, true);
    paint();
    EXPECT_EQ(f.at(14, 30), f.palette(UI_SURFACE));  // the look follows the new selection
    // The underline is 2 thick and inset by 8 at normal scale. It covers rows 48 and 49 from x 18,
    // so row 47 is surface again, x 21 is inside the line and x 16 outside.
    u64 t = 2 * look.scale / 1000, inset = 8 * look.scale / 1000;
    EXPECT_EQ(f.at(90, 49), f.palette(UI_ACCENT));
    EXPECT_EQ(f.at(90, 50 - t - 1), f.palette(UI_SURFACE));
    EXPECT_EQ(f.at(10 + inset + 3, 49), f.palette(UI_ACCENT));
    EXPECT_NE(f.at(10 + inset - 2, 49), f.palette(UI_ACCENT));
    EXPECT_GT(count_near(f, f.palette(UI_TEXT), 10, 10, 170, 50), 5u);
    if (!look.dark && look.scale == 2000) f.save("tab_selected_x2");
    // Going back to unselected must remove both fill and underline, which shows that the selected
    // look isn't kept in the node.
    widget_set_selected(&w, false);
    paint();
    EXPECT_EQ(f.at(14, 30), bg);
    EXPECT_NE(f.at(90, 49), f.palette(UI_ACCENT));
  }
}

TEST(WPaint, FramesDividerCardGroupAndTile) {
  PaintFixture f;
  ASSERT_TRUE(f.init(240, 120));
  u32 bg = f.palette(UI_WINDOW_BG);
  WidgetNode div = make_widget(WIDGET_DIVIDER, 10, 10, 100, 10);
  wpaint_widget(&f.pc, &div);
  // The line lies on the bottom row of the rectangle, 10 + 10 - 1 = 19; the rows above it are
  // filled as panel.
  EXPECT_EQ(f.at(50, 19), f.palette(UI_DIVIDER));
  EXPECT_EQ(f.at(50, 15), f.palette(UI_PANEL_BG));

  f.clear(bg);
  WidgetNode card = make_widget(WIDGET_CARD, 20, 20, 100, 60);
  wpaint_widget(&f.pc, &card);
  EXPECT_EQ(f.at(20, 50), f.palette(UI_BORDER));
  EXPECT_EQ(f.at(70, 50), f.palette(UI_SURFACE));
  EXPECT_NE(f.at(70, 83), bg);  // elevation below

  f.clear(bg);
  WidgetNode group = make_widget(WIDGET_GROUP_BOX, 20, 30, 200, 80);
  wpaint_widget(&f.pc, &group);
  // The range stays clear of the frame's corners at x 20 and 220.
  for (u64 x = 30; x < 200; ++x) ASSERT_EQ(f.at(x, 30), f.palette(UI_BORDER)) << x;  // no gap without text
  EXPECT_EQ(f.at(100, 60), bg);
  f.clear(bg);
  const char* cap = "Network";
  // The text is passed with its length in bytes, 7 for this caption.
  widget_set_text(&group, reinterpret_cast<const u8*>(cap), 7);
  wpaint_widget(&f.pc, &group);
  EXPECT_EQ(f.at(33, 30), bg);  // the caption's knock-out starts half a gap before it
  EXPECT_EQ(f.at(200, 30), f.palette(UI_BORDER));
  EXPECT_GT(count_near(f, f.palette(UI_TEXT_MUTED), 36, 20, 110, 40), 5u);

  f.clear(bg);
  WidgetNode tile = make_widget(WIDGET_GLASS_TILE, 20, 20, 120, 60, "Tile");
  wpaint_widget(&f.pc, &tile);
  EXPECT_EQ(f.at(20, 50), f.palette(UI_BORDER));
  EXPECT_EQ(f.at(120, 30), f.palette(UI_SURFACE));
  u64 ink = 0;
  // Starts 2 pixels inside the outline so that the border isn't counted as ink. Contrast with the
  // surface is measured, whatever colour the text has.
  for (u64 y = 22; y < 78; ++y)
    for (u64 x = 22; x < 138; ++x) ink += colour_distance(f.at(x, y), f.palette(UI_SURFACE)) > 80;
  EXPECT_GT(ink, 20u);
}

TEST(WPaint, GlassTileOverTheFrostedBackdrop) {
  PaintFixture f;
  ASSERT_TRUE(f.init(160, 100));
  // Stripes behind the tile, so that the frost shows as their blur.
  auto stripes = [&f] {
    // Bands 6 pixels wide, white first and then black, written straight into the pixels without
    // the painter.
    for (u64 y = 0; y < f.height; ++y)
      for (u64 x = 0; x < f.width; ++x) f.pixels[y * f.width + x] = (x / 6) % 2 ? 0xFF000000u : 0xFFFFFFFFu;
  };
  stripes();
  uitheme_metrics(&f.theme)[UI_FROST_LEVEL] = 1;
  EXPECT_EQ(frost_level(&f.pc), 1u);
  WidgetNode tile = make_widget(WIDGET_GLASS_TILE, 20, 20, 120, 60, "");
  wpaint_widget(&f.pc, &tile);
  f.save("glass_tile_frost");
  EXPECT_EQ(f.at(20, 50), f.palette(UI_BORDER));  // the outline
  // Inside: neither the stripes nor the tile's own surface, but grey between.
  u64 mid = 0;
  for (u64 x = 40; x < 120; ++x) {
    // The stripes are grey, so red alone stands for the brightness. Unblurred stripes would read 0
    // or 255, both outside the accepted range, and more than 70 of the 80 columns must lie within
    // it.
    u32 r = f.at(x, 50) >> 16;
    mid += r > 60 && r < 230 && f.at(x, 50) != f.palette(UI_SURFACE);
  }
  EXPECT_GT(mid, 70u);
  // Off, or on a canvas the frost cannot draw on: the tile's own box.
  stripes();
  // A non-null GPU pointer is enough to make the frost decline and return false. It goes back to
  // null before the next paint, which has to draw into memory.
  canvas_set_gpu(&f.canvas, (GpuContext*)&f);
  EXPECT_FALSE(frost_draw(&f.pc, 4, 0, 20, 20, 120, 60, 4));
  canvas_set_gpu(&f.canvas, nullptr);
  uitheme_metrics(&f.theme)[UI_FROST_LEVEL] = 0;
  wpaint_widget(&f.pc, &tile);
  // Column 80 falls on a black stripe (80 / 6 = 13, odd), so the exact surface colour shows that
  // the tile covers its background completely.
  EXPECT_EQ(f.at(80, 50), f.palette(UI_SURFACE));
}

}  // namespace
