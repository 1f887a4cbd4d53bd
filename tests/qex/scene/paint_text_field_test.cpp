#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "lib/qex/scene/input/edit_buffer.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/paint/paint_text_field.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/text/layout/text_measure.h"
#include "tests/qex/scene/paint_fixture.h"
#include "tests/support/scene_harness.h"

namespace {

// A text field of 200 x 32 at (20, 20) on a 260 x 72 frame over its own
// buffer, painted through the scene harness.
struct Field {
  std::unique_ptr<SceneHarness> h = std::make_unique<SceneHarness>();
  u8 memory[2048];
  EditBuffer buf;
  WidgetNode w;

  bool init(const std::string& text, bool dark = false) {
    if (!harness_init(h.get(), 260, 72)) return false;
    uitheme_init(&h->theme, dark ? 1 : 0);
    w = make_widget(WIDGET_TEXT_FIELD, 20, 20, 200, 32);
    editbuf_clear(&buf);
    editbuf_init(&buf, memory, sizeof memory);
    set_text(text);
    return true;
  }
  void set_text(const std::string& text) {
    std::copy(text.begin(), text.end(), memory);
    editbuf_set_length(&buf, text.size());
  }
  PaintContext* pc() { return &h->pc; }
  u32 palette(u32 i) const { return h->theme.palette[i] & 0xFFFFFF; }
  void paint(bool caret, u64 hs = 0, u64 he = 0, double scroll = 0) {
    harness_clear(h.get(), palette(UI_WINDOW_BG));
    paint_text_field(&h->pc, &w, &buf, caret, hs, he, scroll);
  }
  u32 at(double x, double y) const { return harness_pixel(h.get(), u64(x), u64(y)); }
  double tx() { return paint_text_x(pc(), &w); }
  double right() { return w.x + w.width - (tx() - w.x); }
  double prefix(u64 n) { return paint_prefix_width(pc(), &w, &buf, n); }
  void save(const std::string& name) const {
    if (const char* dir = std::getenv("IVRA_WRITE_PNG")) harness_write_png(h.get(), std::string(dir) + "/" + name + ".png");
  }
  // Columns x0..x1 (exclusive) of the line box holding a pixel near the colour.
  u64 count_near(u32 colour, double x0, double x1, u32 within = 40) {
    double top, line;
    paint_text_line(pc(), &w, &top, &line);
    u64 n = 0;
    for (i64 y = i64(top); y < i64(top + line); ++y)
      for (i64 x = i64(std::ceil(x0)); x < i64(x1); ++x)
        if (colour_distance(at(double(x), double(y)), colour) <= within) ++n;
    return n;
  }
  // Pixels of the line box in x0..x1 that differ from the colour.
  u64 count_other(u32 colour, double x0, double x1) {
    double top, line;
    paint_text_line(pc(), &w, &top, &line);
    u64 n = 0;
    for (i64 y = i64(top); y < i64(top + line); ++y)
      for (i64 x = i64(std::ceil(x0)); x < i64(x1); ++x)
        if (at(double(x), double(y)) != colour) ++n;
    return n;
  }
};

TEST(PaintTextField, Geometry) {
  Field f;
  ASSERT_TRUE(f.init("Hello"));
  EXPECT_EQ(f.tx(), 36.0);  // padding metric 11 = 16
  double top, line;
  double baseline = paint_text_line(f.pc(), &f.w, &top, &line);
  DrawContext* dc = &f.h->dc;
  EXPECT_EQ(baseline, text_baseline_centred(dc, 20, 32, 14));
  EXPECT_EQ(top, std::trunc(baseline - text_ascent(dc, 14)));
  EXPECT_EQ(line, std::trunc(text_ascent(dc, 14) + text_descent(dc, 14) + 0.5));
  EXPECT_EQ(f.prefix(0), 0.0);
  TextStyle ts;
  paint_text_style(&ts, f.pc(), &f.w, 14);
  EXPECT_DOUBLE_EQ(f.prefix(3), text_measure(dc, &ts, "Hel", 3));
  editbuf_set_cursor(&f.buf, 2, false);
  EXPECT_DOUBLE_EQ(paint_caret_x(f.pc(), &f.w, &f.buf, 5), 36 + text_measure(dc, &ts, "He", 2) - 5);

  // The composition underline: 2 px below the baseline, metric 4 thick and at least 1 px.
  double x, y, wd, ht;
  EXPECT_FALSE(paint_composition_rect(f.pc(), &f.w, &f.buf, &x, &y, &wd, &ht, 0));
  f.buf.comp_start = 1;
  f.buf.comp_end = 4;
  ASSERT_TRUE(paint_composition_rect(f.pc(), &f.w, &f.buf, &x, &y, &wd, &ht, 0));
  EXPECT_DOUBLE_EQ(x, 36 + f.prefix(1));
  EXPECT_DOUBLE_EQ(wd, f.prefix(4) - f.prefix(1));
  EXPECT_EQ(y, baseline + 2);
  EXPECT_EQ(ht, 1.0);
  f.h->theme.metrics[UI_BORDER_WIDTH] = 0;
  ASSERT_TRUE(paint_composition_rect(f.pc(), &f.w, &f.buf, &x, &y, &wd, &ht, 0));
  EXPECT_EQ(ht, 1.0);
  f.h->theme.metrics[UI_BORDER_WIDTH] = 3;
  ASSERT_TRUE(paint_composition_rect(f.pc(), &f.w, &f.buf, &x, &y, &wd, &ht, 0));
  EXPECT_EQ(ht, 3.0);
}

// The caret is a bar of the text colour at the cursor, drawn only for a
// focused field asked to show it and only within a pixel of the text area.
TEST(PaintTextField, Caret) {
  Field f;
  ASSERT_TRUE(f.init("mmmm"));
  u32 text = f.palette(UI_TEXT);
  double top, line;
  paint_text_line(f.pc(), &f.w, &top, &line);
  double mid = top + line / 2;
  editbuf_set_cursor(&f.buf, 4, false);
  double cx = std::floor(paint_caret_x(f.pc(), &f.w, &f.buf, 0) + 0.5);

  struct Case { bool focused, show; double scroll; bool drawn; };
  const Case cases[] = {
      {true, true, 0, true},
      {true, false, 0, false},
      {false, true, 0, false},
      {true, true, -(f.right() - cx) - 1, true},    // one pixel past the right limit
      {true, true, -(f.right() - cx) - 3, false},   // further out
      {true, true, f.prefix(4) + 3, false},         // scrolled left of tx - 1
  };
  for (const Case& c : cases) {
    widget_set_focused(&f.w, c.focused);
    f.paint(c.show, 0, 0, c.scroll);
    double x = std::floor(paint_caret_x(f.pc(), &f.w, &f.buf, c.scroll) + 0.5);
    bool on = x >= 0 && x < 260 && f.at(x, mid) == text && f.at(x, top) == text && f.at(x, top + line - 1) == text;
    EXPECT_EQ(on, c.drawn) << c.focused << c.show << " scroll " << c.scroll;
  }
  // The focused field's background is palette 7 and its focus bar runs along the bottom.
  widget_set_focused(&f.w, true);
  f.paint(true);
  EXPECT_EQ(f.at(30, 30), f.palette(UI_INPUT_BG_ALT));
  EXPECT_EQ(f.at(120, 51), f.palette(UI_ACCENT));
  EXPECT_EQ(f.at(cx + 1, mid), f.palette(UI_INPUT_BG_ALT));
  f.save("text_field_caret");
}

// Selection and highlight both fill the line box behind their bytes; the
// highlight, when there is one, is the range drawn in the selected-text colour.
TEST(PaintTextField, SelectionAndHighlight) {
  Field f;
  ASSERT_TRUE(f.init("HIHIHIHIHI"));
  f.h->theme.palette[UI_SELECT_TEXT] = 0xC00000;
  u32 sel_bg = f.palette(UI_SELECT_BG), sel_text = 0xC00000, text = f.palette(UI_TEXT);
  u32 field_bg = f.palette(UI_INPUT_BG);
  double tx = f.tx();
  double top, line;
  paint_text_line(f.pc(), &f.w, &top, &line);

  editbuf_set_selection(&f.buf, 6, 2);
  f.paint(false);
  f.save("text_field_selection");
  double s0 = tx + f.prefix(2), s1 = tx + f.prefix(6);
  EXPECT_EQ(f.at(s0 + 1, top), sel_bg);
  EXPECT_EQ(f.at(s1 - 1, top), sel_bg);
  EXPECT_EQ(f.at(s0 - 2, top), field_bg);
  EXPECT_EQ(f.at(s1 + 2, top), field_bg);
  EXPECT_GT(f.count_near(sel_text, s0, s1), 10u);
  EXPECT_EQ(f.count_near(text, s0 + 1, s1 - 1), 0u);
  EXPECT_GT(f.count_near(text, tx, s0 - 1), 10u);
  EXPECT_GT(f.count_near(text, s1 + 1, tx + f.prefix(10)), 10u);

  // A highlight over 8..10 takes the selected-text colour from the selection;
  // both keep the selection background.
  f.paint(false, 8, 10);
  double h0 = tx + f.prefix(8), h1 = tx + f.prefix(10);
  EXPECT_EQ(f.at(s0 + 1, top), sel_bg);
  EXPECT_EQ(f.at(h0 + 1, top), sel_bg);
  EXPECT_EQ(f.at(h1 + 2, top), field_bg);
  EXPECT_GT(f.count_near(sel_text, h0, h1), 10u);
  EXPECT_EQ(f.count_near(sel_text, s0, s1), 0u);
  EXPECT_GT(f.count_near(text, s0, s1), 10u);

  // Without selection or highlight the whole text is drawn in the text colour.
  editbuf_set_cursor(&f.buf, 5, false);
  f.paint(false);
  EXPECT_EQ(f.count_near(sel_text, tx, f.right()), 0u);
  EXPECT_EQ(f.count_near(sel_bg, tx, f.right(), 0), 0u);
  EXPECT_GT(f.count_near(text, tx, tx + f.prefix(10)), 40u);

  // Offsets past the text are capped: nothing is drawn from beyond it.
  f.paint(false, 4, 5000);
  EXPECT_EQ(f.count_other(field_bg, tx + f.prefix(10) + 2, f.right()), 0u);
}

// The text colour: the Style's, palette 10 for none, palette 12 when disabled.
TEST(PaintTextField, TextColours) {
  Field f;
  ASSERT_TRUE(f.init("HHHH"));
  double end = f.tx() + f.prefix(4);
  struct Case { ColourRef ref; bool disabled; u32 expect; };
  const Case cases[] = {
      {0, false, f.palette(UI_TEXT)},
      {colour_ref_none(), false, f.palette(UI_TEXT)},
      {colour_ref_palette(UI_DANGER), false, f.palette(UI_DANGER)},
      {0, true, f.palette(UI_TEXT_FAINT)},
  };
  for (const Case& c : cases) {
    f.w = make_widget(WIDGET_TEXT_FIELD, 20, 20, 200, 32);
    if (c.ref) f.w.style.props = style_with_text_colour(f.w.style.props, c.ref);
    widget_set_disabled(&f.w, c.disabled);
    f.paint(false);
    EXPECT_GT(f.count_near(c.expect, f.tx(), end, 0), 6u) << std::hex << c.ref;
  }
}

// A scroll of half the first character hides that character and starts the
// second at tx plus the other half; a scroll chosen for the caret keeps it in view.
TEST(PaintTextField, ScrolledText) {
  Field f;
  ASSERT_TRUE(f.init("HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH"));
  u32 text = f.palette(UI_TEXT), field_bg = f.palette(UI_INPUT_BG);
  double tx = f.tx();
  double w1 = f.prefix(1);
  f.paint(false, 0, 0, w1 / 2);
  // Nothing of the first H: the columns before the second one's stem are empty.
  EXPECT_EQ(f.count_other(field_bg, tx, tx + w1 / 2), 0u);
  EXPECT_GT(f.count_other(field_bg, tx + w1 / 2, tx + w1), 10u);
  // The text is cut at the right limit.
  EXPECT_EQ(f.count_other(field_bg, f.right() + 1, f.w.x + f.w.width - 2), 0u);

  widget_set_focused(&f.w, true);
  editbuf_move_end(&f.buf, false);
  double scroll = paint_caret_scroll(f.pc(), &f.w, &f.buf, 0);
  EXPECT_DOUBLE_EQ(scroll, f.prefix(f.buf.length) - (f.right() - tx));
  f.paint(true, 0, 0, scroll);
  f.save("text_field_scrolled");
  double cx = paint_caret_x(f.pc(), &f.w, &f.buf, scroll);
  EXPECT_DOUBLE_EQ(cx, f.right());
  double top, line;
  paint_text_line(f.pc(), &f.w, &top, &line);
  EXPECT_EQ(f.at(std::floor(cx + 0.5), top + 1), text);
  // Back home the scroll returns to 0; in the middle a visible caret keeps the scroll.
  editbuf_move_home(&f.buf, false);
  EXPECT_EQ(paint_caret_scroll(f.pc(), &f.w, &f.buf, scroll), 0.0);
  editbuf_set_cursor(&f.buf, 30, false);
  EXPECT_EQ(paint_caret_scroll(f.pc(), &f.w, &f.buf, scroll), scroll);
}

// A secret field is drawn exactly as a plain field holding one bullet per
// character, and painting it leaves its buffer refusing copy and cut.
TEST(PaintTextField, SecretBullets) {
  const std::string secret = "p\xC3\xA4ss";  // 4 characters, 5 bytes
  const std::string bullets = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
  Field plain, hidden;
  ASSERT_TRUE(plain.init(bullets));
  ASSERT_TRUE(hidden.init(secret));
  widget_set_secret(&hidden.w, true);
  editbuf_set_selection(&hidden.buf, 4, 1);  // the second and third characters
  editbuf_set_selection(&plain.buf, 9, 3);
  for (Field* f : {&plain, &hidden}) widget_set_focused(&f->w, true);
  plain.paint(true);
  hidden.paint(true);
  hidden.save("text_field_secret");
  EXPECT_EQ(plain.h->pixels, hidden.h->pixels);
  EXPECT_DOUBLE_EQ(hidden.prefix(5), plain.prefix(12));

  EXPECT_TRUE(editbuf_is_secret(&hidden.buf));
  u8 out[16] = {};
  EXPECT_EQ(editbuf_copy_selection(&hidden.buf, out, sizeof out), 0u);
  EXPECT_EQ(editbuf_cut_selection(&hidden.buf, out, sizeof out), 0u);
  EXPECT_EQ(hidden.buf.length, 5u);

  // A secret buffer makes the widget secret; neither flag is cleared.
  WidgetNode w = make_widget(WIDGET_TEXT_FIELD, 0, 0, 10, 10);
  EditBuffer b{};
  editbuf_set_secret(&b, true);
  paint_sync_secret(&w, &b);
  EXPECT_TRUE(widget_is_secret(&w));

  // Widths stop growing after the 341st bullet.
  Field big;
  ASSERT_TRUE(big.init(std::string(400, 'a')));
  widget_set_secret(&big.w, true);
  EXPECT_EQ(PAINT_FIELD_MASK_BULLETS, 341u);
  EXPECT_LT(big.prefix(340), big.prefix(341));
  EXPECT_EQ(big.prefix(341), big.prefix(400));
}

// The composition underline is drawn in the text colour, clipped to the text area.
TEST(PaintTextField, CompositionUnderline) {
  Field f;
  ASSERT_TRUE(f.init("mmmmmmmmmmmmmmmmmmmmmmmm"));
  f.buf.comp_start = 2;
  f.buf.comp_end = 24;
  double top, line;
  double baseline = paint_text_line(f.pc(), &f.w, &top, &line);
  f.paint(false);
  f.save("text_field_composition");
  double y = baseline + 2;
  u32 text = f.palette(UI_TEXT), field_bg = f.palette(UI_INPUT_BG);
  double x0 = f.tx() + f.prefix(2);
  EXPECT_EQ(f.at(x0 + 2, y), text);
  EXPECT_EQ(f.at(f.right() - 1, y), text);
  EXPECT_EQ(f.at(f.right() + 1, y), field_bg);
  EXPECT_EQ(f.at(x0 + 2, y + 1), field_bg);
}

}  // namespace
