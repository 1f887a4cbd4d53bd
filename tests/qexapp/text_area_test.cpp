// The multi-line text area: its lines, its keys as a table of cases and as
// long random sequences checked against a model of their own, clicks, the
// input step's routing and the painted rows and caret.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lib/qex/scene/paint/paint_text_field.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/text_area.h"
#include "lib/qexapp/text_entry.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

// Element ids, one for each element build_area makes. Tests use them for focus and for the entry's
// text, while positions and sizes come from the node numbers below.
constexpr ElementId AREA = 30, ENTRY = 31, BUTTON = 32;
// Node numbers, written anew by each run of build_area. After a rebuild they name the new nodes,
// so they must be read after the step, not kept from before it.
i64 g_area, g_entry, g_button;
// 100 pixels hold 4 rows: 6 pixels above and below the text leave 88, and 88 / 22 = 4. The model's
// `rows` and the 100 passed to text_area_key depend on the same sum.
i64 g_area_height = 100;

// The order of creation is the Tab order the routing test relies on: entry, area, button.
void build_area() {
  i64 root = ui_content_parent();
  g_entry = text_field_create(root, ENTRY, 200, "eins");
  g_area = text_area_create(root, AREA, 300, g_area_height);
  g_button = button_create(root, "OK", BUTTON);
}

TextArea& area() { return ui_state()->text_area; }
std::string text() { return text_area_text(); }

// Sets up a state directly. Caret and first line are written after the text, so they hold whatever
// text_area_set_text leaves there. The caller must pass a caret within the text and not inside a
// UTF-8 character. The select-all flag lives outside the area and is not reset here.
void set(const std::string& t, u64 caret, u64 first = 0) {
  text_area_set_text(t.c_str());
  area().caret = caret;
  area().first_line = first;
}

constexpr i64 BS = UKEY_BACKSPACE, DEL = UKEY_DELETE, LEFT = UKEY_LEFT, RIGHT = UKEY_RIGHT, HOME = UKEY_HOME,
              END = UKEY_END, ALL = UKEY_CTRL_A, UP = UKEY_UP, DOWN = UKEY_DOWN, ENTER = UKEY_ENTER;

// ---- A model of the area's editing, written from its rules -----------------------
bool cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Holds the expected state as a plain string with a byte offset for the caret, so lines are
// counted afresh for each question instead of being stored. `rows` must match the height given to
// text_area_key, or the scroll positions drift apart.
struct Model {
  std::string t;
  u64 caret = 0, first = 0;
  bool all = false;
  u64 rows = 4;

  u64 start(u64 n) const {
    u64 i = 0;
    for (u64 seen = 0; seen < n; ++i) {
      if (i >= t.size()) return t.size();
      if (t[i] == '\n') ++seen;
    }
    return i;
  }
  // Bytes from `at` to the next line feed or the end of the text, so it is the line's full length
  // only when `at` is a line start.
  u64 len(u64 at) const {
    u64 e = t.find('\n', at);
    return (e == std::string::npos ? t.size() : e) - at;
  }
  // Counts the line feeds before `at`. An offset on a line feed still belongs to the line it ends;
  // the offset after it belongs to the next.
  u64 line_of(u64 at) const {
    u64 n = 0;
    for (u64 i = 0; i < at; ++i) n += t[i] == '\n';
    return n;
  }
  u64 lines() const { return line_of(t.size()) + 1; }
  // Puts the caret at byte column `col` of line n, or at the line's end if that is shorter, then
  // back to the start of a character. With "\xC3\xA9b" above and column 1, the byte there is a
  // continuation byte, so the caret lands on 0. The column is not remembered: crossing a short
  // line loses it.
  void to_line(u64 n, u64 col) {
    u64 s = start(n), l = len(s), i = std::min(col, l);
    while (i > 0 && i < l && cont((unsigned char)t[s + i])) --i;
    caret = s + i;
  }
  // Handles the keys that depend on lines and hands the rest to edit(). The keys handled here
  // leave `all` set, so select all, Up and a letter still replace the whole text, while Enter only
  // inserts a line feed at the caret.
  void key(i64 k) {
    u64 line = line_of(caret), s = start(line), col = caret - s;
    switch (k) {
      case ENTER:
        // The text holds at most 4095 bytes, with one more for the terminating zero: at 4094 bytes
        // Enter still fits, at 4095 it is refused.
        if (t.size() + 1 < 4096) t.insert(t.begin() + (long)caret++, '\n');
        break;
      case UP:
        if (line > 0) to_line(line - 1, col);
        break;
      case DOWN:
        if (line + 1 < lines()) to_line(line + 1, col);
        break;
      case HOME: caret = s; break;
      case END: caret = s + len(s); break;
      default: edit(k); break;
    }
    line = line_of(caret);
    if (line < first) first = line;
    if (line >= first + rows) first = line - rows + 1;
  }
  // Edits the text as one run of bytes in which a line feed is like any other character. That is
  // why Left and Right cross line ends, and Backspace at a line start joins two lines.
  void edit(i64 k) {
    bool character = k >= 32 && k <= 255 && k != 127;
    if (k == ALL) {
      all = true;
      caret = t.size();
      return;
    }
    // Any key that gets here ends the selection. A deleting key is done once the text is cleared;
    // a character goes on to be inserted into the empty text; other keys act on the unchanged text
    // from its end.
    if (all) {
      all = false;
      if (k == BS || k == 127 || k == DEL || character) {
        t.clear();
        caret = 0;
        if (!character) return;
      }
    }
    if (k == LEFT && caret > 0) {
      do --caret;
      while (caret > 0 && cont((unsigned char)t[caret]));
    } else if (k == RIGHT && caret < t.size()) {
      do ++caret;
      while (caret < t.size() && cont((unsigned char)t[caret]));
    } else if (k == HOME) {
      caret = 0;
    } else if (k == END) {
      caret = t.size();
    } else if ((k == BS || k == 127) && caret > 0) {
      // Steps back over continuation bytes to the lead byte, so a whole character goes at once:
      // after "a\xC3\xA9" the caret moves from 3 to 1 and two bytes are erased.
      u64 from = caret;
      do --from;
      while (from > 0 && cont((unsigned char)t[from]));
      t.erase(from, caret - from);
      caret = from;
    } else if (k == DEL && caret < t.size()) {
      u64 to = caret;
      do ++to;
      while (to < t.size() && cont((unsigned char)t[to]));
      t.erase(caret, to - caret);
    } else if (character && fits((unsigned char)k)) {
      t.insert(t.begin() + (long)caret++, (char)k);
    }
  }
  // A character goes in whole or not at all: a lead byte when its whole
  // sequence fits the room left, a continuation byte when the sequence
  // before the caret still awaits it.
  bool fits(unsigned char c) const {
    // Cannot wrap below zero, as no insertion takes the text past 4095 bytes and the starting
    // texts are shorter.
    u64 room = 4095 - t.size();
    // A lead byte asks for room for its whole sequence although only one byte is inserted now.
    // With 4094 bytes in the text, 0xC3 needs 2 and has 1, so it is refused.
    if (!cont(c)) return (c >= 0xF8 ? 1u : c >= 0xF0 ? 4u : c >= 0xE0 ? 3u : c >= 0xC0 ? 2u : 1u) <= room;
    u64 lead = caret, after = 0;
    while (lead > 0 && after < 3 && cont((unsigned char)t[lead - 1])) --lead, ++after;
    // After the walk back, `lead` is one past the lead byte and `after` counts the continuation
    // bytes between it and the caret. Zero means that no lead byte precedes them.
    if (lead == 0 || room == 0) return false;
    unsigned char l = (unsigned char)t[lead - 1];
    u64 need = l >= 0xF8 ? 1 : l >= 0xF0 ? 4 : l >= 0xE0 ? 3 : l >= 0xC0 ? 2 : 1;
    // After 0xE2 0x82 the sequence needs 3 bytes and has 2, so 0xAC is taken; a further
    // continuation byte finds 3 of 3 and is refused.
    return need > after + 1;
  }
};

}  // namespace

TEST(UiTextArea, Lines) {
  UiRoot r;
  ASSERT_TRUE(ui_init());
  struct Case {
    std::string text;
    u64 caret;
    u64 count, caret_line;
    // `starts` may have one entry more than there are lines, to check that a line past the last
    // starts at the end of the text.
    std::vector<u64> starts, lengths;  // of lines 0, 1, ...
  };
  const Case cases[] = {
      {"", 0, 1, 0, {0, 0}, {0}},
      {"ab\ncd", 5, 2, 1, {0, 3, 5}, {2, 2}},
      {"ab\n", 3, 2, 1, {0, 3, 3}, {2, 0}},
      {"\n\n", 1, 3, 1, {0, 1, 2, 2}, {0, 0, 0}},
      {"x\xC3\xA9y\nz", 2, 2, 0, {0, 5}, {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    set(c.text, c.caret);
    EXPECT_EQ(text_area_line_count(), c.count);
    EXPECT_EQ(text_area_caret_line(), c.caret_line);
    for (u64 n = 0; n < c.starts.size(); ++n) EXPECT_EQ(text_area_line_start(n), c.starts[n]) << n;
    for (u64 n = 0; n < c.lengths.size(); ++n) EXPECT_EQ(text_area_line_length(c.starts[n]), c.lengths[n]) << n;
  }
  EXPECT_EQ(text_area_line_height(), 22);
  // A text longer than the area is cut before the character the cut falls into.
  std::string long_text(4094, 'a');
  // 4096 bytes in all, one too many. Cutting at 4095 would leave a lone 0xC3, so both bytes of the
  // character must go.
  long_text += "\xC3\xA9";
  text_area_set_text(long_text.c_str());
  EXPECT_EQ(text().size(), 4094u);
}

TEST(UiTextArea, VisibleRowsFollowTheScale) {
  UiRoot r;
  ASSERT_TRUE(ui_init());
  // Scale, height and expected rows. The values follow (h - 12 * scale) / (22 * scale) rounded
  // down, but at least 1: at scale 2, 200 gives 176 / 44 = 4, and 67 gives 43 / 44, raised to 1.
  const i64 cases[][3] = {{1, 100, 4}, {1, 33, 1}, {1, 34, 1}, {1, 12, 1}, {1, 78, 3},
                          {2, 100, 1}, {2, 200, 4}, {2, 67, 1}, {2, 68, 1}};
  for (const auto& c : cases) {
    ui_state()->scale = (u64)c[0];
    EXPECT_EQ(text_area_visible_lines(c[1]), (u64)c[2]) << "scale " << c[0] << " h " << c[1];
  }
  ui_state()->scale = 1;
}

TEST(UiTextArea, EditingKeys) {
  UiRoot r;
  ASSERT_TRUE(ui_init());
  struct Case {
    const char* name;
    std::string text;
    u64 caret, first;
    std::vector<i64> keys;
    std::string want;
    u64 want_caret, want_first;
  };
  const std::string six = "0\n1\n2\n3\n4\n5";
  const Case cases[] = {
      {"up to the end of a shorter line", "ab\ncd", 5, 0, {UP}, "ab\ncd", 2, 0},
      {"up, home, end", "ab\ncd", 5, 0, {UP, HOME}, "ab\ncd", 0, 0},
      {"end of the first line", "ab\ncd", 0, 0, {END}, "ab\ncd", 2, 0},
      {"down keeps the byte column", "abc\nxyz", 1, 0, {DOWN}, "abc\nxyz", 5, 0},
      {"up lands before a two-byte character", "\xC3\xA9" "b\nxy", 5, 0, {UP}, "\xC3\xA9" "b\nxy", 0, 0},
      {"down on the last line does nothing", "ab\ncd", 4, 0, {DOWN}, "ab\ncd", 4, 0},
      {"up on the first line does nothing", "ab", 1, 0, {UP}, "ab", 1, 0},
      {"down on an empty text does nothing", "", 0, 0, {DOWN}, "", 0, 0},
      {"enter in the middle", "abcd", 2, 0, {ENTER}, "ab\ncd", 3, 0},
      {"enter at the end", "ab", 2, 0, {ENTER, 'c'}, "ab\nc", 4, 0},
      {"left and right cross a line feed", "ab\ncd", 3, 0, {LEFT, LEFT, RIGHT}, "ab\ncd", 2, 0},
      {"backspace at a line start joins", "ab\ncd", 3, 0, {BS}, "abcd", 2, 0},
      {"delete at a line end joins", "ab\ncd", 2, 0, {DEL}, "abcd", 2, 0},
      {"characters insert one byte", "a", 1, 0, {0xC3, 0xA9, 'x'}, "a\xC3\xA9x", 4, 0},
      {"select all, up, letter replaces all", "ab\ncd", 1, 0, {ALL, UP, 'z'}, "z", 1, 0},
      {"select all, escape keeps the text", "ab\ncd", 1, 0, {ALL, UKEY_ESCAPE, 'z'}, "ab\ncdz", 6, 0},
      {"select all, enter inserts at the end", "ab", 0, 0, {ALL, ENTER}, "ab\n", 3, 0},
      {"down below the view scrolls it", six, 0, 0, {DOWN, DOWN, DOWN, DOWN, DOWN}, six, 10, 2},
      {"and up above it scrolls back", six, 10, 2, {UP, UP, UP, UP}, six, 2, 1},
      {"a key scrolls to a caret far below", six, 10, 0, {RIGHT}, six, 11, 2},
      {"paste keys change nothing", "ab", 1, 0, {UKEY_CTRL_C, UKEY_CTRL_V, UKEY_CTRL_X}, "ab", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.text, c.caret, c.first);
    // Some cases end with the selection still on, such as select all followed by Enter; without
    // the reset it would carry over into the next case.
    ui_state()->text.select_all = 0;
    for (i64 k : c.keys) text_area_key(k, 100);
    EXPECT_EQ(text(), c.want);
    EXPECT_EQ(area().caret, c.want_caret);
    EXPECT_EQ(area().first_line, c.want_first);
  }
}

TEST(UiTextArea, FullTextTakesNoMore) {
  UiRoot r;
  ASSERT_TRUE(ui_init());
  set(std::string(4094, 'a'), 10);
  ui_state()->text.caret_visible = 0;
  text_area_key(ENTER, 100);
  EXPECT_EQ(text().size(), 4095u);
  EXPECT_EQ(text()[10], '\n');
  EXPECT_EQ(area().caret, 11u);
  for (i64 k : {ENTER, (i64)'b', (i64)0xC3}) {
    // Cleared before each key, so that a 1 afterwards can only come from the refused key itself.
    ui_state()->text.caret_visible = 0;
    text_area_key(k, 100);
    EXPECT_EQ(text().size(), 4095u) << k;
    EXPECT_EQ(area().caret, 11u);
    EXPECT_EQ(ui_state()->text.caret_visible, 1) << "a refused key still shows the caret";
  }
  EXPECT_EQ(area().text[4095], 0);
}

// Feeds the same keys to the area and the model and compares text, caret, scroll position,
// selection and terminator after every step.
TEST(UiTextArea, RandomEditsAgreeWithTheModel) {
  UiRoot r;
  ASSERT_TRUE(ui_init());
  // A fixed seed, and `%` instead of a library distribution, give the same sequence on every
  // platform, so a reported run and step can be repeated.
  std::mt19937 rng(20240611);
  const i64 keys[] = {ENTER, UP, DOWN, HOME, END, LEFT, RIGHT, BS, 127, DEL, ALL, UKEY_ESCAPE, 'a', 'b', ' ', '~'};
  for (int run = 0; run < 40; ++run) {
    Model m;
    // Some runs start close to the capacity so that refusals happen.
    std::string start = run % 4 == 3 ? std::string(4080, 'x') + "\n" + std::string(10, 'y') : "hello\nworld";
    m.t = start;
    // The caret may fall anywhere, the end included. The long start text has 4091 bytes, which
    // leaves room for 4 more.
    m.caret = rng() % (start.size() + 1);
    while (m.caret > 0 && m.caret < start.size() && cont((unsigned char)start[m.caret])) --m.caret;
    set(start, m.caret);
    ui_state()->text.select_all = 0;
    for (int step = 0; step < 400; ++step) {
      // 0 to 15 pick one entry of `keys`, which must therefore keep 16 entries; 16 and 17 give the
      // two-byte character, 18 and 19 the three-byte one.
      u32 pick = rng() % 20;
      std::vector<i64> batch;
      if (pick < 16) batch = {keys[pick]};
      else if (pick < 18) batch = {0xC3, 0xA9};  // a two-byte character, byte by byte
      else batch = {0xE2, 0x82, 0xAC};           // a three-byte one
      for (i64 k : batch) {
        m.key(k);
        text_area_key(k, 100);
      }
      std::string got = text();
      // Compared inside ASSERT_TRUE so that a failure prints sizes and the first differing offset
      // instead of two texts of up to 4095 bytes.
      ASSERT_TRUE(got == m.t) << "run " << run << " step " << step << ": " << got.size() << " bytes, the model "
                              << m.t.size() << ", first difference at "
                              << std::mismatch(got.begin(), got.end(), m.t.begin(), m.t.end()).first - got.begin();
      ASSERT_EQ(area().caret, m.caret) << "run " << run << " step " << step;
      ASSERT_EQ(area().first_line, m.first) << "run " << run << " step " << step;
      ASSERT_EQ(ui_state()->text.select_all != 0, m.all);
      ASSERT_EQ(area().text[m.t.size()], 0);
    }
  }
}

TEST(UiTextArea, ThroughTheInputStep) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_area, 480, 320));
  EXPECT_EQ(area().node, g_area);
  // A click focuses the area; typing, Enter and the arrows edit it, and the
  // step never reports the area, not even for Enter.
  UiRoot::click(UiRoot::cx(g_area), UiRoot::cy(g_area));
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), AREA);
  // The first five keys make "hi\nyo" with the caret at 5. Up goes to column 2 of the first line,
  // which is already its end, so End stays there, and Backspace removes the "i", leaving the caret
  // at 1.
  for (const char* k : {"h", "i", "Enter", "y", "o", "Up", "End", "Backspace"}) UiRoot::key(k);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text(), "h\nyo");
  EXPECT_EQ(area().caret, 1u);
  // Tab leaves the area for the next element.
  UiRoot::key("Tab");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), BUTTON);
  // Select-all is shared: Ctrl+A in the entry, Shift+Tab back to the area,
  // then a letter replaces the area's text.
  element_focus(ENTRY);
  UiRoot::key("Ctrl+A");
  // Tab moves on from the entry to the area, and the selection made in the entry is still on when
  // the letter arrives.
  UiRoot::key("Tab");
  UiRoot::key("q");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text(), "q");
  // The entry keeps its text although Ctrl+A was pressed there, because the letter went to the
  // focused area.
  EXPECT_EQ(std::string(text_field_text(ENTRY)), "eins");
  // A rebuild links the area to its new node and keeps text and caret.
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(area().node, g_area);
  EXPECT_EQ(element_focused_id(), AREA);
  EXPECT_EQ(text(), "q");
}

TEST(UiTextArea, ClicksPlaceTheCaret) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_area, 480, 320));
  i64 x = element_x(g_area), y = element_y(g_area), w = element_width(g_area);
  // An empty text: anywhere is offset 0.
  UiRoot::click(x + w - 5, y + 80);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(area().caret, 0u);
  // The second row with the view at line 3 is line 4; the click lands on
  // the character boundary nearest the pointer.
  set("l0\nl1\nl2\nl3\nabcdef\nl5", 0, 3);
  // A stand-alone field with the area's left edge and width, one row high. Measuring through it
  // takes text positions from the paint code, so the test needs no fixed glyph widths.
  WidgetNode probe;
  widget_init(&probe, WIDGET_TEXT_FIELD);
  widget_set_rect(&probe, (double)x, (double)y, (double)w, 22);
  TextMeasurer m;
  paint_measurer_init(&m, ui_paint_context(), &probe);
  double tx = paint_text_x(ui_paint_context(), &probe);
  double w2 = paint_measure_prefix(&m, (const u8*)"abcdef", 2), w3 = paint_measure_prefix(&m, (const u8*)"abcdef", 3);
  // The middle of the second row: 6 pixels above the text, one row of 22, and half a row.
  i64 row2 = y + 6 + 22 + 11;
  // 30 percent of the way across the "c", so the boundary before it, at column 2, is nearer than
  // the one after it.
  UiRoot::click((i64)(tx + w2 + (w3 - w2) * 0.3), row2);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(area().caret, text_area_line_start(4) + 2);
  EXPECT_EQ(area().first_line, 3u) << "a click does not move the view";
  // Below the last line: the last line; left of the text: its start.
  UiRoot::click((i64)tx - 3, y + element_height(g_area) - 3);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(area().caret, text_area_line_start(5));
  // Outside the node nothing moves.
  u64 before = area().caret;
  // One pixel left of the node in a row that has text, so only the horizontal position can be the
  // reason for ignoring it.
  text_area_click(x - 1, row2);
  EXPECT_EQ(area().caret, before);
}

TEST(UiTextArea, PaintsRowsAndCaret) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_area, 480, 320));
  set("Erste Zeile\nZweite\n\nVierte\nFuenfte", 0);
  element_focus(AREA);
  text_area_key(END, element_height(g_area));  // the caret after "Erste Zeile"
  EXPECT_EQ(ui_step(), 0);
  r.save_png("qexapp_text_area");
  const u32* pal = uitheme_palette(qexb_theme());
  // Palette colours have red and blue exchanged compared with UiRoot::pixel, and the mask drops
  // the top byte.
  auto rgb = [&](u32 entry) { return qexb_swap_rb(pal[entry]) & 0xFFFFFF; };
  i64 x = element_x(g_area), y = element_y(g_area), w = element_width(g_area), h = element_height(g_area);
  // Input background inside, the accent border while focused.
  EXPECT_EQ(UiRoot::pixel(x + w - 20, y + h / 2), rgb(UI_INPUT_BG));
  EXPECT_EQ(UiRoot::pixel(x + w / 2, y), rgb(UI_ACCENT));
  // Ink in rows 0, 1 and 3; none in the empty row 2 nor below the 4 rows shown.
  auto ink_in_row = [&](i64 k) {
    for (i64 py = y + 6 + 22 * k; py < y + 6 + 22 * (k + 1); ++py)
      for (i64 px = x + 4; px < x + 120; ++px)
        if (UiRoot::pixel(px, py) != rgb(UI_INPUT_BG)) return true;
    return false;
  };
  EXPECT_TRUE(ink_in_row(0));
  EXPECT_TRUE(ink_in_row(1));
  EXPECT_FALSE(ink_in_row(2));
  EXPECT_TRUE(ink_in_row(3));
  // The caret stands after the first line's text, in the text colour.
  WidgetNode probe;
  widget_init(&probe, WIDGET_TEXT_FIELD);
  // Laid over row 0, 6 pixels below the area's top, so that paint_text_line gives the vertical
  // extent of that row's text.
  widget_set_rect(&probe, (double)x, (double)(y + 6), (double)w, 22);
  double top = 0, height = 0;
  paint_text_line(ui_paint_context(), &probe, &top, &height);
  TextMeasurer m;
  paint_measurer_init(&m, ui_paint_context(), &probe);
  // The caret's column is the text's left edge plus the width of all 11 bytes of the line, rounded
  // to the nearest pixel.
  i64 cx = (i64)(paint_text_x(ui_paint_context(), &probe) + paint_measure_prefix(&m, (const u8*)"Erste Zeile", 11) + 0.5);
  i64 cy = (i64)top + (i64)height / 2;
  EXPECT_EQ(UiRoot::pixel(cx, cy), rgb(UI_TEXT));
  EXPECT_EQ(UiRoot::pixel(cx + 3, cy), rgb(UI_INPUT_BG));
  // Half a second later the caret has blinked off; the text stays.
  host_clock_advance_ms(500);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(UiRoot::pixel(cx, cy), rgb(UI_INPUT_BG));
  EXPECT_TRUE(ink_in_row(0));
  // Unfocused: the plain border, no caret.
  element_focus(BUTTON);
  // A second half second brings the blink back to its visible phase, so a missing caret here is
  // due to the lost focus and not to the blinking.
  host_clock_advance_ms(500);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(UiRoot::pixel(x + w / 2, y), rgb(UI_BORDER));
  EXPECT_EQ(UiRoot::pixel(cx, cy), rgb(UI_INPUT_BG));
}

TEST(UiTextArea, ReaderHearsItsText) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_area, 480, 320));
  set("Notiz eins\nzweite Zeile", 0);
  A11yNode nodes[32];
  u64 n = a11y_snapshot(nullptr, nodes, 0, 32);
  // Without this flag the test would pass even if the snapshot held no node for the area.
  bool found = false;
  for (u64 i = 0; i < n; ++i) {
    // The low byte of `head` is the node's kind and its top 16 bits are the id, which must match
    // the one derived from the area's node number.
    if ((nodes[i].head & 0xFF) != A11Y_TEXT || ((nodes[i].head >> 48) & 0xFFFF) != a11y_node_id(0, (u64)g_area))
      continue;
    found = true;
    EXPECT_STREQ(wlib_a11y_name(&nodes[i]), "Notiz eins zweite Zeile") << "the whole text, its lines joined";
  }
  EXPECT_TRUE(found);
}
