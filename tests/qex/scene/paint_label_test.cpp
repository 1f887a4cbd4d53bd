/*
 * Checks how labels and icons are laid out, measured and painted. Some tests call the layout and
 * measuring functions directly and compare numbers; the others paint a widget into a PaintFixture
 * and look at the box of pixels that differ clearly from the background. Secret text is compared
 * with a label that really holds bullets, both in size and pixel by pixel. Tests that paint more
 * than once into one frame clear it wherever earlier ink would disturb the next check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/qex/gfx/picture.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/style.h"
#include "tests/qex/scene/paint_fixture.h"

namespace {

// Columns of the frame that hold a pixel far from the background.
struct Ink {
  // -1 means that nothing was found. All four bounds are inclusive pixel positions.
  i64 x0 = -1, x1 = -1, y0 = -1, y1 = -1;
  bool any() const { return x0 >= 0; }
};
// Finds the bounding box of clearly visible pixels within a region. The limit of 60 drops faint
// edge smoothing, and the default upper bounds are cut to the frame size.
Ink ink(const PaintFixture& f, u32 bg, u64 x0 = 0, u64 y0 = 0, u64 x1 = ~0ull, u64 y1 = ~0ull) {
  Ink r;
  if (x1 > f.width) x1 = f.width;
  if (y1 > f.height) y1 = f.height;
  for (u64 y = y0; y < y1; ++y)
    for (u64 x = x0; x < x1; ++x)
      if (colour_distance(f.at(x, y), bg) > 60) {
        if (r.x0 < 0 || i64(x) < r.x0) r.x0 = i64(x);
        if (i64(x) > r.x1) r.x1 = i64(x);
        // Rows are visited from top to bottom, so the first hit fixes y0 and the latest hit is
        // always the lowest row.
        if (r.y0 < 0) r.y0 = i64(y);
        r.y1 = i64(y);
      }
  return r;
}

TEST(PaintLabel, SecretTextIsOneBulletPerCharacter) {
  u8 buf[PAINT_SECRET_CAPACITY];
  const std::string mixed = "a\xC3\xA9\xE2\x82\xAC!";  // a, é, €, ! = 4 characters
  // The 7 input bytes form 4 characters, and each becomes one 3-byte bullet, hence 12. Counting
  // bytes instead would give 21.
  EXPECT_EQ(paint_secret_text(reinterpret_cast<const u8*>(mixed.data()), mixed.size(), buf, sizeof buf), 12u);
  for (u64 i = 0; i < 12; i += 3) {
    EXPECT_EQ(buf[i], 0xE2);
    EXPECT_EQ(buf[i + 1], 0x80);
    EXPECT_EQ(buf[i + 2], 0xA2);
  }
  const std::string forty(40, 'x');
  // At most 32 bullets are written, so 40 characters give 96 bytes and the true length does not
  // show.
  EXPECT_EQ(paint_secret_text(reinterpret_cast<const u8*>(forty.data()), 40, buf, sizeof buf), 96u);
  // Only whole bullets are written: 8 bytes hold two of them, and 2 bytes hold none.
  EXPECT_EQ(paint_secret_text(reinterpret_cast<const u8*>(forty.data()), 40, buf, 8), 6u);
  EXPECT_EQ(paint_secret_text(reinterpret_cast<const u8*>(forty.data()), 40, buf, 2), 0u);
}

TEST(PaintLabel, IconSizeAndLayout) {
  PaintFixture f;
  ASSERT_TRUE(f.init(10, 10, false, 2000));
  WidgetNode w = make_widget(WIDGET_BUTTON, 0, 0, 200, 40, "Go");
  static const u8 px[4] = {0, 0, 0, 255};
  Picture pic;
  picture_init(&pic, px, 1, 1, 0);
  widget_set_icon_picture(&w, &pic);
  double iw, ih;
  struct SizeCase { u64 w, h; double ww, wh; };
  // Sizes are in units, doubled here by the scale of 2000. With neither side set the icon is 14
  // units square, with one side set the other follows it, and with both set each is used as given.
  for (const SizeCase& c : {SizeCase{0, 0, 28, 28}, SizeCase{0, 10, 20, 20}, SizeCase{12, 0, 24, 24},
                            SizeCase{12, 10, 24, 20}}) {
    widget_set_icon_size(&w, c.w, c.h);
    paint_icon_size(&f.pc, &w, &iw, &ih);
    EXPECT_EQ(iw, c.ww);
    EXPECT_EQ(ih, c.wh);
  }
  widget_set_icon_size(&w, 10, 10);  // 20 px at scale 2; the default gap is 16 px
  // Expected positions in a 200 by 40 box. An icon before the text sits at 0, so text starts at 20
  // + 16 = 36 and has 164 left; right-to-left mirrors this, with the icon at 180. Without text
  // there is no gap, which leaves 180. A centred icon starts at (200 - 20) / 2 = 90, and an icon
  // above leaves the text the full width.
  struct LayoutCase { u32 placement; bool rtl; bool text; double icon_x, icon_y, text_x, text_w; };
  const LayoutCase cases[] = {
      {WIDGET_ICON_BEFORE, false, true, 0, 10, 36, 164}, {WIDGET_ICON_BEFORE, true, true, 180, 10, 0, 164},
      {WIDGET_ICON_AFTER, false, true, 180, 10, 0, 164},  {WIDGET_ICON_AFTER, true, true, 0, 10, 36, 164},
      {WIDGET_ICON_BEFORE, false, false, 0, 10, 20, 180}, {WIDGET_ICON_ALONE, false, true, 90, 10, 0, 0},
      {WIDGET_ICON_ABOVE, false, true, 90, 0, 0, 200},   {WIDGET_ICON_ABOVE_CENTRED, false, true, 90, 0, 0, 200},
  };
  for (const LayoutCase& c : cases) {
    // Works on a copy so that the placement, missing text or direction of one case does not reach
    // the next.
    WidgetNode v = w;
    widget_set_icon_placement(&v, c.placement);
    if (!c.text) widget_set_text(&v, nullptr, 0);
    if (c.rtl) {
      v.style.props.set_bits |= STYLE_DIRECTION;
      // Direction 2 is right-to-left, and it counts only together with the bit set above.
      v.style.props.direction = 2;
    }
    PaintIconLayout l = paint_icon_layout(&f.pc, &v, 0, 0, 200, 40);
    SCOPED_TRACE(testing::Message() << "placement " << c.placement << " rtl " << c.rtl << " text " << c.text);
    EXPECT_EQ(l.icon_x, c.icon_x);
    EXPECT_EQ(l.icon_y, c.icon_y);
    EXPECT_EQ(l.text_x, c.text_x);
    EXPECT_EQ(l.text_w, c.text_w);
  }
}

TEST(PaintLabel, AlignmentAndTint) {
  // The wanted values are 0 for left, 1 for centre and 2 for right. Labels and text fields follow
  // the direction, buttons centre in both, and a style alignment overrides that. The centred
  // icon-above placement wins even over a style alignment of 2.
  struct Case { u32 type; bool rtl; i32 style_align; u32 placement; u32 want; };
  const Case cases[] = {
      {WIDGET_LABEL, false, -1, 9, 0},      {WIDGET_LABEL, true, -1, 9, 2},  {WIDGET_TEXT_FIELD, true, -1, 9, 2},
      {WIDGET_BUTTON, false, -1, 9, 1},     {WIDGET_BUTTON, true, -1, 9, 1}, {WIDGET_BUTTON, false, 2, 9, 2},
      {WIDGET_LABEL, false, 2, WIDGET_ICON_ABOVE_CENTRED, 1},
  };
  static const u8 px[4] = {0, 0, 0, 255};
  Picture pic;
  picture_init(&pic, px, 1, 1, 0);
  for (const Case& c : cases) {
    WidgetNode w = make_widget(c.type, 0, 0, 10, 10, "a");
    if (c.rtl) {
      w.style.props.set_bits |= STYLE_DIRECTION;
      w.style.props.direction = 2;
    }
    if (c.style_align >= 0) w.style.props = style_with_text_align(w.style.props, u64(c.style_align));
    // 9 marks the cases that have no icon.
    if (c.placement != 9) {
      widget_set_icon_picture(&w, &pic);
      widget_set_icon_placement(&w, c.placement);
    }
    EXPECT_EQ(paint_text_align(&w), c.want) << c.type << " " << c.rtl;
  }
  PaintFixture f;
  ASSERT_TRUE(f.init(10, 10, true));
  WidgetNode w = make_widget(WIDGET_BUTTON, 0, 0, 10, 10);
  // 0 means that the icon keeps its own colours.
  EXPECT_EQ(paint_icon_tint(&f.pc, &w), 0u);
  widget_set_disabled(&w, true);
  EXPECT_EQ(paint_icon_tint(&f.pc, &w), 0u);  // untinted stays untinted
  widget_set_icon_colour(&w, colour_ref_palette(UI_ACCENT));
  // Once an icon has a tint, the disabled state replaces it with the faint text colour; enabling
  // the widget brings the accent back.
  EXPECT_EQ(paint_icon_tint(&f.pc, &w), f.palette(UI_TEXT_FAINT));
  widget_set_disabled(&w, false);
  EXPECT_EQ(paint_icon_tint(&f.pc, &w), f.palette(UI_ACCENT));
}

TEST(PaintLabel, MeasuringAndSecrets) {
  for (u64 scale : {1000ull, 2000ull}) {
    PaintFixture f;
    ASSERT_TRUE(f.init(10, 10, false, scale));
    double s = double(scale) / 1000;
    double w, h;
    WidgetNode label = make_widget(WIDGET_LABEL, 0, 0, 0, 0, "Hi");
    paint_measure(&f.pc, &label, &w, &h);
    EXPECT_GT(w, 0);
    EXPECT_LT(h, 32 * s);  // labels have no least height and no padding
    WidgetNode button = make_widget(WIDGET_BUTTON, 0, 0, 0, 0, "Hi");
    double bw, bh;
    paint_measure(&f.pc, &button, &bw, &bh);
    // A button is one line high plus 8 units of padding above and below, but at least 32 units.
    EXPECT_EQ(bh, std::max(32 * s, paint_line_height(&f.pc, &button) + 16 * s));
    WidgetNode tiny = button;
    // At font size 6 the line plus 16 units falls below 32, so the minimum decides the height.
    tiny.style.props = style_with_font(tiny.style.props, 0, 6);
    paint_measure(&f.pc, &tiny, &bw, &bh);
    EXPECT_EQ(bh, 32 * s);  // the least height of a control
    // Measured again because the tiny button has overwritten bw. The width is then the label's
    // width plus 16 units of padding on each side.
    paint_measure(&f.pc, &button, &bw, &bh);
    EXPECT_EQ(bw, w + 32 * s);
    WidgetNode empty = make_widget(WIDGET_LABEL, 0, 0, 0, 0);
    paint_measure(&f.pc, &empty, &w, &h);
    // Empty text takes no space at all, not even the height of a line.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // A secret of 40 characters measures as 32 bullets, whatever its characters.
    const std::string forty(40, 'W'), bullets = [] { std::string b; for (int i = 0; i < 32; ++i) b += "\xE2\x80\xA2"; return b; }();
    WidgetNode secret = make_widget(WIDGET_LABEL, 0, 0, 0, 0, forty.c_str());
    widget_set_secret(&secret, true);
    WidgetNode shown = make_widget(WIDGET_LABEL, 0, 0, 0, 0, bullets.c_str());
    double sw, sh;
    paint_measure(&f.pc, &secret, &w, &h);
    paint_measure(&f.pc, &shown, &sw, &sh);
    EXPECT_EQ(w, sw);
    EXPECT_EQ(h, sh);
    // Wrapped: a long secret takes the lines of its bullet form, not of its text.
    const std::string words = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp";
    WidgetNode long_secret = make_widget(WIDGET_LABEL, 0, 0, 0, 0, words.c_str());
    widget_set_secret(&long_secret, true);
    u64 plain_lines = paint_measure_wrapped(&f.pc, &label, 9, &h, 40 * s);
    EXPECT_EQ(plain_lines, 1u);
    WidgetNode open = long_secret;
    widget_set_secret(&open, false);
    // Shows that the text itself needs several lines at this width, so the next check compares
    // something that really wraps.
    EXPECT_GT(paint_measure_wrapped(&f.pc, &open, 9, &h, 120 * s), 1u);
    // The 79 characters are cut to 32 bullets, the same string that the shown label holds, so the
    // line counts must agree.
    EXPECT_EQ(paint_measure_wrapped(&f.pc, &long_secret, 9, &h, 120 * s),
              paint_measure_wrapped(&f.pc, &shown, 9, &sh, 120 * s));
  }
}

TEST(PaintLabel, LabelPixels) {
  for (bool dark : {false, true}) {
    for (u64 scale : {1000ull, 2000ull}) {
      PaintFixture f;
      ASSERT_TRUE(f.init(300, 120, dark, scale));
      u32 bg = f.palette(UI_WINDOW_BG);
      WidgetNode w = make_widget(WIDGET_LABEL, 10, 10, 200, 40, "Hello");
      paint_widget(&f.pc, &w);
      Ink a = ink(f, bg);
      ASSERT_TRUE(a.any());
      EXPECT_GE(a.x0, 10);  // left-aligned, no padding
      // Leaves two units for the blank space a glyph has on its left.
      EXPECT_LE(a.x0, 10 + 2 * i64(scale / 1000));
      // The darkest (light theme) or brightest ink is the text colour.
      bool found = false;
      // Scans for one pixel close to the text colour; smoothed glyph edges are mixed with the
      // background, so only the solid core of a stroke can match.
      for (u64 y = 10; y < 50 && !found; ++y)
        for (u64 x = 10; x < 210; ++x)
          if (colour_distance(f.at(x, y), f.palette(UI_TEXT)) < 8) found = true;
      EXPECT_TRUE(found);
      // Vertically centred in its box.
      EXPECT_NEAR((a.y0 + a.y1) / 2.0, 30, 4 * double(scale) / 1000);
      if (dark && scale == 2000) f.save("label_dark_x2");

      // Disabled: drawn in palette 12.
      f.clear(bg);
      // The same widget is painted again, and only the colour that the scan looks for changes.
      widget_set_disabled(&w, true);
      paint_widget(&f.pc, &w);
      found = false;
      for (u64 y = 10; y < 50 && !found; ++y)
        for (u64 x = 10; x < 210; ++x)
          if (colour_distance(f.at(x, y), f.palette(UI_TEXT_FAINT)) < 8) found = true;
      EXPECT_TRUE(found);
    }
  }
}

TEST(PaintLabel, NarrowAndSecretLabels) {
  PaintFixture f;
  ASSERT_TRUE(f.init(300, 60));
  u32 bg = f.palette(UI_WINDOW_BG);
  // A button narrower than its padding draws no text.
  WidgetNode narrow = make_widget(WIDGET_BUTTON, 10, 10, 30, 40, "Hello");
  // Takes away the face, which would otherwise count as ink. The width of 30 is less than the 32
  // units of side padding, so no room is left for text.
  narrow.style.props = style_with_background(narrow.style.props, colour_ref_none());
  paint_widget(&f.pc, &narrow);
  EXPECT_FALSE(ink(f, bg).any());
  // A label too long for its width ends in an ellipsis inside its box.
  WidgetNode cut = make_widget(WIDGET_LABEL, 10, 10, 60, 40, "A rather long label");
  // No clear is needed before this, as the check above found the frame still empty.
  paint_widget(&f.pc, &cut);
  Ink c = ink(f, bg);
  ASSERT_TRUE(c.any());
  // The box ends at 10 + 60 = 70.
  EXPECT_LE(c.x1, 70);
  // A secret label never shows its characters: the same pixels as bullets.
  f.clear(bg);
  WidgetNode secret = make_widget(WIDGET_LABEL, 10, 10, 280, 40, "pa55word");
  widget_set_secret(&secret, true);
  paint_widget(&f.pc, &secret);
  // Keeps a copy of the whole frame so that the two paintings can be compared pixel by pixel.
  std::vector<u32> first = f.pixels;
  f.clear(bg);
  WidgetNode bullets = make_widget(WIDGET_LABEL, 10, 10, 280, 40,
                                   "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  paint_widget(&f.pc, &bullets);
  EXPECT_EQ(first, f.pixels);
}

TEST(PaintLabel, ThreeLinesAreCentredAsABlock) {
  PaintFixture f;
  ASSERT_TRUE(f.init(200, 160));
  u32 bg = f.palette(UI_WINDOW_BG);
  WidgetNode w = make_widget(WIDGET_LABEL, 0, 0, 70, 160, "one two three four five six");
  // Sets the line count by hand because no layout pass runs here to store one before painting.
  widget_set_line_count(&w, 3);
  paint_widget(&f.pc, &w);
  Ink a = ink(f, bg);
  ASSERT_TRUE(a.any());
  EXPECT_NEAR((a.y0 + a.y1) / 2.0, 80, 6);
  // Ink spread over more than 40 rows shows that several lines were drawn, which the centre check
  // alone could not tell.
  EXPECT_GT(a.y1 - a.y0, 40);
}

TEST(PaintLabel, IconIsDrawnTintedBesideTheText) {
  PaintFixture f;
  ASSERT_TRUE(f.init(200, 60));
  u32 bg = f.palette(UI_WINDOW_BG);
  std::vector<u8> red(16 * 16 * 4);
  // Only red and alpha are set; the vector starts at zero, so every pixel is opaque pure red in R,
  // G, B, A order.
  for (u64 i = 0; i < red.size(); i += 4) {
    red[i] = 255;
    red[i + 3] = 255;
  }
  Picture pic;
  picture_init(&pic, red.data(), 16, 16, 0);
  WidgetNode w = make_widget(WIDGET_LABEL, 10, 10, 180, 40, "Wi-Fi");
  widget_set_icon_picture(&w, &pic);
  paint_widget(&f.pc, &w);
  EXPECT_EQ(f.at(17, 30), 0xFF0000u);  // 14 px icon at the start, centred vertically
  // x 30 lies in the 8-pixel gap after the icon, which covers columns 10 to 23.
  EXPECT_EQ(f.at(30, 30) == 0xFF0000u, false);
  // Starts at column 26 to leave the icon out of the search.
  Ink text = ink(f, bg, 26, 0);
  EXPECT_GE(text.x0, 10 + 14 + 8);
  f.clear(bg);
  widget_set_icon_colour(&w, colour_ref_rgb(0x0000FF));
  paint_widget(&f.pc, &w);
  // The tint replaces the picture's own colour, so red turns into blue.
  EXPECT_EQ(f.at(17, 30), 0x0000FFu);
  // Placement 2: icon alone, centred, no text.
  f.clear(bg);
  widget_set_icon_placement(&w, WIDGET_ICON_ALONE);
  paint_widget(&f.pc, &w);
  Ink alone = ink(f, bg);
  // The icon starts at 10 + (180 - 14) / 2 = 93 and its last column is 93 + 13 = 106. Text would
  // have widened the ink beyond these columns.
  EXPECT_EQ(alone.x0, 93);
  EXPECT_EQ(alone.x1, 106);
}

}  // namespace
