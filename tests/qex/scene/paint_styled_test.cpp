/*
 * Pixel tests of the painters for frames, panels and notices, and of the colour choices behind
 * notices. Most of them place one widget by hand, paint it on a fixture frame and compare single
 * pixels with palette entries, so the canvas is cleared between widgets to keep earlier ink out of
 * the checks. One test paints the same panel by two routes and compares the whole frames. The last
 * builds a small scene and lets the harness lay it out, so it reads the widgets' rectangles back
 * after rendering.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_styled.h"
#include "lib/qex/scene/tree/scene_units.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/scene/paint/wpaint.h"
#include "tests/qex/scene/paint_fixture.h"
#include "tests/support/scene_harness.h"

namespace {

TEST(PaintStyled, NoticeColours) {
  struct Case { u64 value; ColourRef bg, text; };
  // A value outside 0 to 4 falls back to the background of 0 but keeps the text colour of the
  // others: 7 gives palette 3 with 13, where 0 gives 3 with 10. The last case sets a bit above the
  // low 32 and must still be read as 2.
  const Case cases[] = {
      {0, colour_ref_palette(3), colour_ref_palette(10)},  {1, colour_ref_palette(14), colour_ref_palette(13)},
      {2, colour_ref_palette(17), colour_ref_palette(13)}, {3, colour_ref_palette(18), colour_ref_palette(13)},
      {4, colour_ref_palette(19), colour_ref_palette(13)}, {7, colour_ref_palette(3), colour_ref_palette(13)},
      {(1ull << 32) | 2, colour_ref_palette(17), colour_ref_palette(13)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paint_notice_background(c.value), c.bg) << c.value;
    EXPECT_EQ(paint_notice_text_colour(c.value), c.text) << c.value;
  }
  for (u32 t : {0u, 1u, 2u, 11u, 19u, 20u, 21u}) EXPECT_TRUE(paint_type_xform_generic(t)) << t;
  for (u32 t : {3u, 4u, 9u, 10u, 13u, 22u}) EXPECT_FALSE(paint_type_xform_generic(t)) << t;
}

TEST(PaintStyled, FramesPanelsAndNotices) {
  // Expected colours come from the fixture's palette, so one set of checks serves both themes.
  for (bool dark : {false, true}) {
    for (u64 scale : {1000ull, 2000ull}) {
      PaintFixture f;
      ASSERT_TRUE(f.init(240, 120, dark, scale));
      u32 bg = f.palette(UI_WINDOW_BG);
      // A frame whose style sets only a border width takes metric 4 with palette 8.
      WidgetNode frame = make_widget(WIDGET_TABLE_FRAME, 20, 20, 200, 80);
      frame.style.props = style_with_border_width(frame.style.props, 6);
      EXPECT_TRUE(paint_styled_widget(&f.pc, &frame));
      EXPECT_EQ(f.at(20, 60), f.palette(UI_BORDER));
      // The border is one pixel per 1000 of scale, so this probe falls just past it: x = 22 at
      // 1000, x = 23 at 2000. A border of the 6 set in the style would still cover that column.
      EXPECT_EQ(f.at(20 + scale / 1000 + 1, 60), f.palette(UI_INPUT_BG));
      // A state override still wins over the completed style.
      StyleOverride hover;
      style_override_init(&hover);
      style_set_override(&frame.style, STYLE_STATE_HOVER, style_override_with_background(hover, colour_ref_rgb(0x00FF00)));
      // The override is filed under the hover state, so the widget has to be hovered before it is
      // painted again.
      widget_set_hover(&frame, true);
      paint_node_widget(&f.pc, &frame);
      EXPECT_EQ(f.at(120, 60), 0x00FF00u);

      // A panel with a title: box, title band text at the top left, no focus ring unless focused.
      f.clear(bg);
      WidgetNode panel = make_widget(WIDGET_PANEL, 20, 20, 200, 80, "Display");
      paint_node_widget(&f.pc, &panel);
      EXPECT_EQ(f.at(120, 90), f.palette(UI_SURFACE));
      EXPECT_EQ(f.at(20, 60), f.palette(UI_BORDER));
      u64 ink = 0;
      double s = double(scale) / 1000;
      // The search starts at an inset of 16 units, x = 36 at scale 1000 and x = 52 at 2000. Near
      // matches count too, because glyph edges are blended with the surface.
      for (u64 y = 20; y < u64(20 + 8 * s + paint_title_band_height(&f.pc)); ++y)
        for (u64 x = u64(20 + 16 * s); x < 220; ++x) ink += colour_distance(f.at(x, y), f.palette(UI_TEXT)) < 30;
      EXPECT_GT(ink, 10u);

      // A focused notice has no ring; its text is centred in on-colour.
      f.clear(bg);
      WidgetNode notice = make_widget(WIDGET_NOTICE, 20, 20, 200, 60, "Saved");
      widget_set_value(&notice, 2);
      widget_set_focused(&notice, true);
      paint_node_widget(&f.pc, &notice);
      // This probe and the next lie close to the left and top edges, where a ring along the border
      // would show.
      EXPECT_EQ(f.at(20 + 3, 50), f.palette(UI_DANGER));
      EXPECT_EQ(f.at(120, 22), f.palette(UI_DANGER));
      // Columns form the outer loop, so the first match is the leftmost text column and the last
      // match the rightmost. If no text is found both stay -1, and the assertion ends the test
      // before they reach the average. The notice spans 20 to 220, hence the expected middle of
      // 120.
      i64 left = -1, right = -1;
      for (u64 x = 20; x < 220; ++x)
        for (u64 y = 20; y < 80; ++y)
          if (colour_distance(f.at(x, y), f.palette(UI_TEXT_ON_ACCENT)) < 30) {
            if (left < 0) left = i64(x);
            right = i64(x);
          }
      ASSERT_GE(left, 0);
      EXPECT_NEAR((left + right) / 2.0, 120, 3);
      if (dark && scale == 2000) f.save("notice_dark_x2");

      // Other types are not styled elements.
      f.clear(bg);
      WidgetNode button = make_widget(WIDGET_BUTTON, 20, 20, 100, 40);
      // A false result goes with an untouched canvas: the pixel at the button's centre keeps the
      // window background.
      EXPECT_FALSE(paint_styled_widget(&f.pc, &button));
      EXPECT_EQ(f.at(70, 40), bg);
    }
  }
}

TEST(PaintStyled, PanelWithoutTextPaintsItsBoxOnly) {
  PaintFixture a, b;
  ASSERT_TRUE(a.init(120, 80));
  ASSERT_TRUE(b.init(120, 80));
  WidgetNode panel = make_widget(WIDGET_PANEL, 10, 10, 100, 60);
  // Painted while the style is still bare, so the panel painter has to supply background, radius
  // and border itself. The same node then gets those values explicitly for the plain box painter;
  // with the steps swapped, the painter's defaults would go untested.
  paint_panel(&a.pc, &panel);
  panel.style.props = style_with_border(style_with_radius(style_with_background(panel.style.props, colour_ref_palette(2)), 8),
                                        colour_ref_palette(8), 1);
  paint_background(&b.pc, &panel);
  EXPECT_EQ(a.pixels, b.pixels);
}

const u8* txt(const char* s) { return reinterpret_cast<const u8*>(s); }

// A settings row through the scene's passes, which paint with these painters.
TEST(PaintStyled, SceneRendersTheStandardPainters) {
  auto h = std::make_unique<SceneHarness>();
  ASSERT_TRUE(harness_init(h.get(), 400, 100));
  auto tree = std::make_unique<SceneTree>();
  scene_init(tree.get());
  StyleSheet sheet{};
  u64 root = scene_add_box(tree.get(), SCENE_NONE, 0, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_CENTER);
  scene_set_padding(tree.get(), root, 10, 10, 10, 10);
  scene_set_gap(tree.get(), root, 10, 0);
  u64 label = scene_add(tree.get(), root, SCENE_TEXT);
  scene_set_text(tree.get(), label, txt("Bluetooth"), 9);
  u64 sw = scene_add(tree.get(), root, SCENE_WIDGET);
  scene_set_widget_type(tree.get(), sw, WIDGET_SWITCH);
  scene_set_fixed_size(tree.get(), sw, 40, 22);
  widget_set_value(scene_widget(tree.get(), sw), 1);
  u64 sl = scene_add(tree.get(), root, SCENE_WIDGET);
  scene_set_widget_type(tree.get(), sl, WIDGET_SLIDER);
  scene_set_fixed_size(tree.get(), sl, 150, 20);
  widget_set_value(scene_widget(tree.get(), sl), 1000);
  harness_clear(h.get(), h->theme.palette[UI_WINDOW_BG]);
  harness_render(h.get(), tree.get(), &sheet);
  // Layout happens during the render, so the rectangles are fetched afterwards and the probes are
  // offsets within them: of the switch's 40 pixels, 4 lies on the track and 30 on the knob.
  const WidgetNode* s = scene_widget(tree.get(), sw);
  // The switch is on: its track is the accent and its knob sits at the right.
  u32 accent = h->theme.palette[UI_ACCENT] & 0xFFFFFF;
  EXPECT_EQ(harness_pixel(h.get(), u64(s->x + 4), u64(s->y + s->height / 2)), accent);
  EXPECT_EQ(harness_pixel(h.get(), u64(s->x + 30), u64(s->y + s->height / 2)), h->theme.palette[UI_TEXT_ON_ACCENT] & 0xFFFFFF);
  const WidgetNode* l = scene_widget(tree.get(), sl);
  EXPECT_EQ(harness_pixel(h.get(), u64(l->x + 60), u64(l->y + l->height / 2)), accent);  // full slider
  if (const char* dir = std::getenv("IVRA_WRITE_PNG")) harness_write_png(h.get(), std::string(dir) + "/scene_row.png");
}

}  // namespace
