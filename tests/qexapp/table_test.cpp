// Tables: slots, constructors and cell texts; selection by click and keys,
// double press, column resize with the column pointer shape, scrolling by
// wheel and scroll bar; painting at chosen pixels; eight tables at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys_abi.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"
#include "lib/wlib/window.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

std::function<void()> g_body;
void build_trampoline() {
  if (g_body) g_body();
}

// The element layer started on a headless window of 400 x 300 logical pixels
// with the fonts, building whatever the test puts in `body`.
struct Ui {
  UiRoot r;
  bool ok = false;
  explicit Ui(std::function<void()> body) {
    table_input_reset_for_tests();
    g_body = std::move(body);
    ui_set_init_flags(false, false);
    ok = ui_start(0, 0, 400, 300, "t", build_trampoline);
    if (ok) frame();
  }
  ~Ui() { g_body = nullptr; }
  void frame() {
    ui_rebuild();
    ui_paint_frame();
  }
  i64 send(i64 type, i64 x, i64 y, i64 flags = 0, i64 key = 0) {
    InputRecord rec{type, key, x, y, flags};
    i64 result = ui_step_record(rec, 0);
    if (router_needs_redraw(ui_router())) ui_paint_frame();
    return result;
  }
  i64 click(i64 x, i64 y, i64 flags = 0) {
    send(INPUT_MOVE, x, y);
    i64 a = send(INPUT_PRESS, x, y, INPUT_FLAG_PRIMARY | flags);
    i64 b = send(INPUT_RELEASE, x, y, flags);
    return a ? a : b;
  }
  i64 key(i64 k) { return send(INPUT_KEY, 0, 0, 0, k); }
  u32 pixel(i64 x, i64 y) const {
    EXPECT_TRUE(x >= 0 && y >= 0 && (u64)x < canvas_host_width() && (u64)y < canvas_host_height()) << x << "," << y;
    if (x < 0 || y < 0 || (u64)x >= canvas_host_width() || (u64)y >= canvas_host_height()) return 0;
    u32 v = canvas_host_pixels()[y * (i64)canvas_host_width() + x];
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  }
  static u32 palette(u32 i) { return uitheme_palette(ui_theme())[i] & 0xFFFFFF; }
  void save(const char* name) const {
    if (const char* dir = std::getenv("IVRA_WRITE_PNG"))
      host_wm_write_png(ui_window_handle(), (std::string(dir) + "/" + name + ".png").c_str());
  }
};

u64 pointer_shape() { return host_wm_stats().pointer_shape; }

const TableSlot* slot_of(ElementId id) { return table_slot((u64)table_index(id)); }

// Rows "row 0" .. "row n-1" with a second column, as one text with a header line.
std::string rows_text(u64 n) {
  std::string t = "Name\tValue\n";
  for (u64 i = 0; i < n; ++i) t += "row " + std::to_string(i) + "\tv" + std::to_string(i) + "\n";
  return t;
}

TEST(Table, TextSourcesAndCells) {
  static const char text[] = "A\tB\n1\t2\n3\t4\n";
  static std::string long_cell;
  long_cell = std::string(300, 'x') + "\n";
  static std::string multi;  // 197 ASCII bytes, then a two-byte character across the 198th byte
  multi = std::string(197, 'y') + "\xC3\xA9" + "z\n";
  Ui ui([] {
    table_create_from_text(ui_content_parent(), 10, 300, 200, 2, text);
    table_create_from_lines(ui_content_parent(), 11, 300, 200, 2, text);
    table_create_from_lines(ui_content_parent(), 12, 300, 100, 1, long_cell.c_str());
    table_create_from_lines(ui_content_parent(), 13, 300, 100, 1, multi.c_str());
  });
  ASSERT_TRUE(ui.ok);
  u64 a = (u64)table_index(10), b = (u64)table_index(11);
  EXPECT_EQ(slot_of(10)->rows, 2u);
  EXPECT_STREQ(table_cell_text(a, -1, 0), "A");
  EXPECT_STREQ(table_cell_text(a, -1, 1), "B");
  EXPECT_STREQ(table_cell_text(a, 1, 1), "4");
  EXPECT_STREQ(table_cell_text(a, 1, 5), "");   // a missing cell
  EXPECT_STREQ(table_cell_text(a, 7, 0), "");   // a row past the text
  EXPECT_EQ(slot_of(11)->rows, 3u);
  EXPECT_STREQ(table_cell_text(b, 0, 0), "A");
  EXPECT_STREQ(table_cell_text(b, 0, 1), "B");
  EXPECT_STREQ(table_cell_text(b, -1, 0), "");  // plain lines have no captions
  EXPECT_EQ(std::string(table_cell_text((u64)table_index(12), 0, 0)), std::string(198, 'x'));
  EXPECT_EQ(std::string(table_cell_text((u64)table_index(13), 0, 0)), std::string(197, 'y'));

  struct Rows { const char* text; bool header; u64 rows; };
  const Rows cases[] = {{"", true, 0}, {"", false, 0}, {"a", true, 0}, {"a", false, 0}, {"a\n", true, 0},
                        {"a\n", false, 1}, {"a\nb\nc", true, 1}, {"a\nb\nc", false, 2}};
  for (const Rows& c : cases) EXPECT_EQ(table_text_rows(c.text, c.header), c.rows) << c.text << c.header;
}

TEST(Table, SlotsSelectionAndWidths) {
  static std::string text;
  text = rows_text(100);
  static u64 rows = 100;
  Ui ui([] {
    // 10 rows of 28 below a 28-pixel header: 28 * 11 = 308.
    table_create_from_text(ui_content_parent(), 20, 300, 308, 2, text.c_str());
    table_create(ui_content_parent(), 21, 0, 100, 3, false, rows, nullptr);
  });
  ASSERT_TRUE(ui.ok);
  u64 a = (u64)table_index(20);
  EXPECT_EQ(table_visible_rows(a), 10u);
  EXPECT_EQ(slot_of(20)->widths[0], 149u);  // (300 - 2) / 2
  EXPECT_EQ(table_select_row(20, 50), 0);
  EXPECT_EQ(slot_of(20)->first, 41u);
  table_select_row(20, 3);
  EXPECT_EQ(slot_of(20)->first, 3u);
  EXPECT_EQ(table_select_row(99, 3), -1);
  EXPECT_EQ(table_selected_row(99), 0);
  EXPECT_EQ(table_set_row_height(99, 22), -1);

  // A table made with width 0 has automatic widths; fixing one leaves the others automatic.
  u64 b = (u64)table_index(21);
  i64 nx, ny, nw, nh;
  ASSERT_TRUE(table_node_rect(b, &nx, &ny, &nw, &nh));
  EXPECT_EQ(table_column_width(b, 0), (nw - 2) / 3);
  table_set_column_width(21, 1, 40);
  EXPECT_EQ(table_column_width(b, 1), 40);
  EXPECT_EQ(table_column_width(b, 2), (nw - 2) / 3);

  // Fewer rows than the selection: clamped to the last row, or to 0 without rows.
  table_select_row(21, 90);
  rows = 5;
  ui.frame();
  EXPECT_EQ(table_selected_row(21), 4);
  table_select_row(20, 90);
  text = rows_text(10);
  ui.frame();
  EXPECT_EQ(table_selected_row(20), 9);
  text = rows_text(0);
  ui.frame();
  EXPECT_EQ(table_selected_row(20), 0);
  text = rows_text(10);
  ui.frame();
  // A row height of 0 never divides by zero.
  table_set_row_height(20, 0);
  EXPECT_EQ(table_visible_rows(a), 280u);
  table_set_row_height(20, 28);
}

TEST(Table, ClickKeysAndDoublePress) {
  static std::string text;
  text = rows_text(10);
  Ui ui([] { table_create_from_text(ui_content_parent(), 30, 300, 28 * 5, 2, text.c_str()); });
  ASSERT_TRUE(ui.ok);
  u64 a = (u64)table_index(30);
  i64 nx, ny, nw, nh;
  ASSERT_TRUE(table_node_rect(a, &nx, &ny, &nw, &nh));
  i64 top = table_rows_top(a);
  EXPECT_EQ(top, ny + 2 + 28);
  ASSERT_EQ(table_visible_rows(a), 4u);

  // A click on the third row selects it on the press and reports the table on the release.
  EXPECT_EQ(ui.send(INPUT_MOVE, nx + 50, top + 2 * 28 + 5), 0);
  EXPECT_EQ(ui.send(INPUT_PRESS, nx + 50, top + 2 * 28 + 5, INPUT_FLAG_PRIMARY), 0);
  EXPECT_EQ(table_selected_row(30), 2);
  EXPECT_EQ(ui.send(INPUT_RELEASE, nx + 50, top + 2 * 28 + 5), 30);
  // A second press within a second reports at once; after more than a second it does not.
  host_clock_advance_ms(900);
  EXPECT_EQ(ui.send(INPUT_PRESS, nx + 50, top + 2 * 28 + 5, INPUT_FLAG_PRIMARY), 30);
  ui.send(INPUT_RELEASE, nx + 50, top + 2 * 28 + 5);
  host_clock_advance_ms(1100);
  EXPECT_EQ(ui.send(INPUT_PRESS, nx + 50, top + 2 * 28 + 5, INPUT_FLAG_PRIMARY), 0);
  ui.send(INPUT_RELEASE, nx + 50, top + 2 * 28 + 5);
  // A header press reports the table with the column.
  EXPECT_EQ(table_press(a, nx + 200, ny + 10, 0), 30);
  EXPECT_EQ(ui_state()->tables.header_column, 1);
  EXPECT_EQ(table_press(a, nx + 297, ny + 10, 0), 30);
  EXPECT_EQ(table_press(a, nx + 299, ny + 10, 0), 0);  // beyond the last column (2 * 149)

  // Keys go to the focused table.
  element_focus(30);
  struct KeyCase { i64 from, key, to, result; };
  const KeyCase keys[] = {
      {2, UKEY_DOWN, 3, 0},      {9, UKEY_DOWN, 9, 0},       {0, UKEY_UP, 0, 0},      {UI_NONE, UKEY_DOWN, 0, 0},
      {UI_NONE, UKEY_UP, 9, 0},  {8, UKEY_PAGE_DOWN, 9, 0},  {6, UKEY_PAGE_UP, 2, 0}, {3, UKEY_PAGE_UP, 0, 0},
      {5, UKEY_HOME, 0, 0},      {5, UKEY_END, 9, 0},        {5, UKEY_ENTER, 5, 30},  {5, 'x', 5, 0},
  };
  for (const KeyCase& k : keys) {
    table_select_row(30, k.from);
    EXPECT_EQ(ui.key(k.key), k.result) << k.from << " " << k.key;
    EXPECT_EQ(table_selected_row(30), k.to) << k.from << " " << k.key;
  }
  // The selection stays visible.
  table_select_row(30, 0);
  ui.key(UKEY_END);
  EXPECT_EQ(slot_of(30)->first, 6u);

}

TEST(Table, ShortTableAndEmptyTable) {
  static const char three[] = "H\nr0\nr1\nr2\n";
  static const char none[] = "H\n";
  Ui ui([] {
    table_create_from_text(ui_content_parent(), 40, 200, 28 * 11, 1, three);
    table_create_from_text(ui_content_parent(), 41, 200, 100, 1, none);
  });
  ASSERT_TRUE(ui.ok);
  u64 a = (u64)table_index(40);
  i64 nx, ny, nw, nh;
  ASSERT_TRUE(table_node_rect(a, &nx, &ny, &nw, &nh));
  table_select_row(40, 1);
  // A press below the last row changes nothing.
  EXPECT_EQ(table_press(a, nx + 20, table_rows_top(a) + 5 * 28, INPUT_FLAG_PRIMARY), 0);
  EXPECT_EQ(table_selected_row(40), 1);
  EXPECT_EQ(table_row_at_point(40, nx + 20, table_rows_top(a) + 5 * 28), UI_NONE);
  EXPECT_EQ(table_row_at_point(40, nx + 20, table_rows_top(a) + 28), 1);
  u64 b = (u64)table_index(41);
  EXPECT_EQ(table_key(b, UKEY_DOWN), 0);
  EXPECT_EQ(table_key(b, UKEY_ENTER), 41);
}

TEST(Table, WheelAndScrollBar) {
  static std::string text;
  text = rows_text(30);
  Ui ui([] { table_create_from_text(ui_content_parent(), 50, 300, 28 * 11, 2, text.c_str()); });
  ASSERT_TRUE(ui.ok);
  u64 a = (u64)table_index(50);
  i64 nx, ny, nw, nh;
  ASSERT_TRUE(table_node_rect(a, &nx, &ny, &nw, &nh));
  i64 top = table_rows_top(a);
  // The wheel scrolls 3 rows a notch and stops at both ends.
  ui.send(INPUT_WHEEL_V, nx + 50, top + 10, -2);
  EXPECT_EQ(slot_of(50)->first, 6u);
  ui.send(INPUT_WHEEL_V, nx + 50, top + 10, -16);
  EXPECT_EQ(slot_of(50)->first, 20u);
  ui.send(INPUT_WHEEL_V, nx + 50, top + 10, 16);
  EXPECT_EQ(slot_of(50)->first, 0u);
  // The bar strip: a press at its bottom edge jumps to the end, a drag follows the pointer.
  // The rows reach 2 pixels below the node, so the track's last pixels are outside it.
  i64 bar_x = nx + nw - 5, track = 10 * 28;
  EXPECT_EQ(ui.send(INPUT_PRESS, bar_x, top + track - 3, INPUT_FLAG_PRIMARY), 0);
  EXPECT_EQ(slot_of(50)->first, 20u);
  EXPECT_EQ(table_selected_row(50), 0);  // the bar does not select
  ui.send(INPUT_MOVE, bar_x, top + track / 2, INPUT_FLAG_PRIMARY);
  EXPECT_EQ(slot_of(50)->first, 10u);
  ui.send(INPUT_MOVE, bar_x, top - 40, INPUT_FLAG_PRIMARY);
  EXPECT_EQ(slot_of(50)->first, 0u);
  ui.send(INPUT_RELEASE, bar_x, top);
  ui.send(INPUT_MOVE, bar_x, top + track, INPUT_FLAG_PRIMARY);
  EXPECT_EQ(slot_of(50)->first, 0u);  // the drag ended with the release
}

TEST(Table, ColumnResizeAndPointerShape) {
  static const char text[] = "One\tTwo\tThree\nA\tB\tC\n";
  Ui ui([] {
    i64 n = table_create_from_text(ui_content_parent(), 60, 302, 200, 3, text);
    (void)n;
  });
  ASSERT_TRUE(ui.ok);
  u64 a = (u64)table_index(60);
  table_slot(a)->resizable = 1;
  i64 nx, ny, nw, nh;
  ASSERT_TRUE(table_node_rect(a, &nx, &ny, &nw, &nh));
  ASSERT_EQ(table_column_width(a, 0), 100);
  i64 border = nx + 100;

  // The column shape over a border of the header, the arrow elsewhere.
  struct Shape { i64 x, y; u64 shape; };
  const Shape shapes[] = {{border, ny + 10, POINTER_COLUMN}, {border + 4, ny + 10, POINTER_COLUMN},
                          {border - 4, ny + 10, POINTER_COLUMN}, {border + 5, ny + 10, POINTER_ARROW},
                          {border, ny + 40, POINTER_ARROW},    {nx + 300, ny + 10, POINTER_ARROW}};
  for (const Shape& c : shapes) {
    ui.send(INPUT_MOVE, c.x, c.y);
    EXPECT_EQ(pointer_shape(), c.shape) << c.x - nx << "," << c.y - ny;
  }

  // A drag of 200 px to the left leaves the column at 48 and widens its neighbour by 52.
  u64 done = table_column_drags_done();
  ui.send(INPUT_MOVE, border, ny + 10);
  EXPECT_EQ(ui.send(INPUT_PRESS, border, ny + 10, INPUT_FLAG_PRIMARY), 0);
  ui.send(INPUT_MOVE, border - 200, ny + 10, INPUT_FLAG_PRIMARY);
  EXPECT_EQ(pointer_shape(), (u64)POINTER_COLUMN);  // kept while dragging, off the border
  EXPECT_EQ(table_column_width(a, 0), 48);
  EXPECT_EQ(table_column_width(a, 1), 152);
  EXPECT_EQ(table_column_width(a, 2), 100);  // the automatic width became fixed
  ui.send(INPUT_MOVE, border + 30, ny + 10, INPUT_FLAG_PRIMARY);
  EXPECT_EQ(table_column_width(a, 0), 130);
  EXPECT_EQ(table_column_width(a, 1), 70);
  ui.send(INPUT_MOVE, border + 90, ny + 10, INPUT_FLAG_PRIMARY);  // the neighbour stops at 48
  EXPECT_EQ(table_column_width(a, 0), 152);
  EXPECT_EQ(table_column_width(a, 1), 48);
  ui.send(INPUT_RELEASE, border + 90, ny + 10);
  EXPECT_EQ(table_column_drags_done(), done + 1);
  ui.send(INPUT_MOVE, border + 200, ny + 60);
  EXPECT_EQ(table_column_width(a, 0), 152);
  EXPECT_EQ(pointer_shape(), (u64)POINTER_ARROW);
  // Without the option, the border is only a header press.
  table_slot(a)->resizable = 0;
  ui.send(INPUT_MOVE, nx + 152, ny + 10);
  EXPECT_EQ(pointer_shape(), (u64)POINTER_ARROW);
  EXPECT_EQ(ui.send(INPUT_PRESS, nx + 152, ny + 10, INPUT_FLAG_PRIMARY), 60);
}

TEST(Table, PaintAtChosenPixels) {
  static std::string text;
  text = rows_text(30);
  static const char small[] = "H\nr0\nr1\nr2\n";
  Ui ui([] {
    i64 row = row_create(ui_content_parent());
    table_create_from_text(row, 70, 140, 28 * 8, 2, text.c_str());
    table_create_from_text(row, 71, 140, 28 * 8, 1, small);
    table_create_from_text(row, 72, 80, 40, 1, text.c_str());  // shorter than header and one row
  });
  ASSERT_TRUE(ui.ok);
  u64 a = (u64)table_index(70), b = (u64)table_index(71), c = (u64)table_index(72);
  table_select_row(70, 2);
  table_select_row(71, UI_NONE);
  ui.frame();
  ui.save("tables");
  i64 ax, ay, aw, ah;
  ASSERT_TRUE(table_node_rect(a, &ax, &ay, &aw, &ah));
  i64 top = table_rows_top(a);
  u32 input = Ui::palette(6), face = Ui::palette(3), select = Ui::palette(15), accent = Ui::palette(14);
  // Header band, a plain row, the selected row with its accent bar.
  EXPECT_EQ(ui.pixel(ax + 60, ay + 3), face);
  EXPECT_EQ(ui.pixel(ax + aw / 2, top + 28 + 1), input);
  EXPECT_EQ(ui.pixel(ax + aw / 2 + 30, top + 2 * 28 + 2), select);
  EXPECT_EQ(ui.pixel(ax + 6, top + 2 * 28 + 14), accent);
  EXPECT_EQ(ui.pixel(ax + 1, top + 2 * 28 + 14), input);  // left of the inset
  // Cell text in the rows: dark pixels inside the first cell of row 0.
  u64 dark = 0;
  for (i64 y = top; y < top + 28; ++y)
    for (i64 x = ax + 10; x < ax + 80; ++x) dark += (ui.pixel(x, y) & 0xFF) < 0x60;
  EXPECT_GT(dark, 10u);
  // 30 rows in 7: the thumb sits at the right edge; 3 rows in 7 have no bar.
  ASSERT_EQ(table_visible_rows(a), 7u);
  u64 bar = 0;
  for (i64 y = top; y < top + 7 * 28; ++y) bar += ui.pixel(ax + aw - 5, y) != input;
  EXPECT_GT(bar, 24u);
  i64 bx, by, bw, bh;
  ASSERT_TRUE(table_node_rect(b, &bx, &by, &bw, &bh));
  u64 bar_b = 0;
  for (i64 y = table_rows_top(b); y < by + bh - 4; ++y) bar_b += ui.pixel(bx + bw - 5, y) != input;
  EXPECT_EQ(bar_b, 0u);
  EXPECT_EQ(table_visible_rows(b), 7u);
  // The selection on row 5 of a table that shows rows 10 to 16 fills no row.
  table_slot(a)->first = 10;
  table_slot(a)->selected = 5;
  ui.frame();
  u64 filled = 0;
  for (i64 y = top; y < top + 7 * 28; ++y) filled += ui.pixel(ax + aw / 2 + 30, y) == select;
  EXPECT_EQ(filled, 0u);
  // A table lower than its header and one row shows no rows and no bar.
  EXPECT_EQ(table_visible_rows(c), 0u);
  i64 cx, cy, cw, ch;
  ASSERT_TRUE(table_node_rect(c, &cx, &cy, &cw, &ch));
  EXPECT_EQ(ui.pixel(cx + cw / 2, cy + ch - 4), input);
  EXPECT_EQ(ui.pixel(cx + cw - 5, cy + ch - 4), input);
}

TEST(Table, AsManyTablesAsSlots) {
  constexpr u64 N = UI_TABLES + 1;  // one table more than there are slots
  static std::string texts[N];
  for (u64 i = 0; i < N; ++i) texts[i] = rows_text(3 + i % 8);
  Ui ui([] {
    i64 grid = column_create(ui_content_parent());
    for (u64 r = 0; r * 6 < N; ++r) {
      i64 row = row_create(grid);
      for (u64 c = 0; c < 6 && r * 6 + c < N; ++c) {
        u64 i = r * 6 + c;
        table_create_from_text(row, (ElementId)(80 + i), 76, 90, 2, texts[i].c_str());
      }
    }
  });
  ASSERT_TRUE(ui.ok);
  EXPECT_EQ(ui_state()->tables.count, UI_TABLES);
  EXPECT_EQ(table_index((ElementId)(80 + UI_TABLES)), UI_NONE);  // the last id gets no slot
  i64 last = element_find((ElementId)(80 + UI_TABLES));
  ASSERT_GE(last, 0);
  EXPECT_EQ(table_index_of_node(last), UI_NONE);
  // Each keeps its own selection; a click on one leaves the others.
  for (u64 i = 0; i < UI_TABLES; ++i) {
    u64 slot = (u64)table_index((ElementId)(80 + i));
    i64 x, y, w, h;
    ASSERT_TRUE(table_node_rect(slot, &x, &y, &w, &h));
    EXPECT_EQ(ui.click(x + 20, table_rows_top(slot) + 28 + 3), (i64)(80 + i));
    EXPECT_EQ(table_selected_row((ElementId)(80 + i)), 1);
  }
  for (u64 i = 0; i < UI_TABLES; ++i) {
    element_focus((ElementId)(80 + i));
    ui.key(UKEY_DOWN);
  }
  for (u64 i = 0; i < UI_TABLES; ++i) EXPECT_EQ(table_selected_row((ElementId)(80 + i)), 2) << i;
  // The one without a slot paints nothing and takes no input; the rebuild
  // keeps every slot.
  i64 x9 = element_x(last), y9 = element_y(last);
  u64 ink = 0;
  for (i64 y = y9; y < y9 + element_height(last); ++y)
    for (i64 x = x9; x < x9 + element_width(last); ++x) ink += (ui.pixel(x, y) & 0xFF) < 0x60;
  EXPECT_EQ(ink, 0u);
  ui.frame();
  EXPECT_EQ(ui_state()->tables.count, UI_TABLES);
  for (u64 i = 0; i < UI_TABLES; ++i) EXPECT_EQ(table_selected_row((ElementId)(80 + i)), 2);
  ui.save("all_tables");
}

// The per-table options that no builder switches on, set on the slot directly.
TEST(Table, Options) {
  static std::string text;
  text = rows_text(8);
  static u8 sections[UI_TABLE_MARK_ROWS];
  sections[3] = 1;
  Ui ui([] { table_create_from_text(ui_content_parent(), 90, 300, 28 * 9, 2, text.c_str()); });
  ASSERT_TRUE(ui.ok);
  u64 a = (u64)table_index(90);
  TableSlot* t = table_slot(a);
  i64 nx, ny, nw, nh;
  ASSERT_TRUE(table_node_rect(a, &nx, &ny, &nw, &nh));
  i64 top = table_rows_top(a);
  auto row_y = [&](i64 r) { return top + r * 28 + 10; };

  // Hover: the row under the pointer is tracked, painted in palette 4 and shows the hand.
  t->hover = 1;
  ui.send(INPUT_MOVE, nx + 60, row_y(1));
  EXPECT_EQ(ui_state()->tables.hover_row, 2u);
  EXPECT_EQ(pointer_shape(), (u64)POINTER_HAND);
  EXPECT_EQ(ui.pixel(nx + 250, row_y(1)), Ui::palette(4));
  ui.send(INPUT_MOVE, nx + 60, ny + 5);
  EXPECT_EQ(ui_state()->tables.hover_row, 0u);
  EXPECT_EQ(pointer_shape(), (u64)POINTER_ARROW);

  // Section rows: never hovered, never selected, skipped by the keys.
  t->section_rows = sections;
  ui.send(INPUT_MOVE, nx + 60, row_y(3));
  EXPECT_EQ(ui_state()->tables.hover_row, 0u);
  EXPECT_EQ(table_press(a, nx + 60, row_y(3), INPUT_FLAG_PRIMARY), 0);
  table_select_row(90, 2);
  element_focus(90);
  ui.key(UKEY_DOWN);
  EXPECT_EQ(table_selected_row(90), 4);
  ui.key(UKEY_UP);
  EXPECT_EQ(table_selected_row(90), 2);
  t->section_rows = nullptr;

  // Activate on select: a press and a key report at once, unless keys opted out.
  t->activate_on_select = 1;
  EXPECT_EQ(table_press(a, nx + 60, row_y(5), INPUT_FLAG_PRIMARY), 90);
  EXPECT_EQ(table_key(a, UKEY_DOWN), 90);
  t->no_key_activation = 1;
  EXPECT_EQ(table_key(a, UKEY_DOWN), 0);
  EXPECT_EQ(table_selected_row(90), 7);
  t->activate_on_select = t->no_key_activation = 0;

  // Multi-selection: Ctrl flips a mark, Shift marks a range, a drag extends it; marked rows paint selected.
  t->multi_select = 1;
  host_clock_advance_ms(2000);
  table_press(a, nx + 60, row_y(1), INPUT_FLAG_PRIMARY);
  ui.send(INPUT_RELEASE, nx + 60, row_y(1));
  EXPECT_EQ(table_marks_count(a), 1u);
  table_press(a, nx + 60, row_y(4), INPUT_FLAG_PRIMARY | INPUT_FLAG_CTRL);
  EXPECT_TRUE(table_row_marked(a, 1));
  EXPECT_TRUE(table_row_marked(a, 4));
  EXPECT_EQ(table_marks_count(a), 2u);
  table_press(a, nx + 60, row_y(2), INPUT_FLAG_PRIMARY | INPUT_FLAG_EXTEND);
  EXPECT_EQ(table_marks_count(a), 3u);  // the anchor 4 down to 2
  EXPECT_FALSE(table_row_marked(a, 1));
  ui.send(INPUT_RELEASE, nx + 60, row_y(2));
  table_press(a, nx + 60, row_y(0), INPUT_FLAG_PRIMARY);
  EXPECT_EQ(table_marks_count(a), 1u);
  u64 changes = ui_state()->tables.drag_changes;
  EXPECT_EQ(table_pointer_move(nx + 60, row_y(3), INPUT_FLAG_PRIMARY), 0);
  EXPECT_EQ(table_marks_count(a), 4u);
  EXPECT_EQ(table_selected_row(90), 3);
  EXPECT_EQ(ui_state()->tables.drag_changes, changes + 1);
  ui.send(INPUT_RELEASE, nx + 60, row_y(3));
  ui.frame();
  for (i64 r : {0, 1, 2, 3}) EXPECT_EQ(ui.pixel(nx + 250, row_y(r)), Ui::palette(15)) << r;
  EXPECT_EQ(ui.pixel(nx + 250, row_y(5)), Ui::palette(6));
  table_marks_range(a, 5000, 4090);  // rows past the table and the mark limit are never marked
  EXPECT_EQ(table_marks_count(a), 0u);
  table_row_mark_set(a, 5000, true);
  EXPECT_FALSE(table_row_marked(a, 5000));
  t->multi_select = 0;

  // Reorder and drop target: a drag from a pressed row starts a row drag (-5), and a row
  // the predicate accepts becomes the drop target, outlined in the accent.
  t->reorder = 1;
  t->drop_target = 1;
  t->drop_predicate = [](i64 row) { return row == 6; };
  ui.send(INPUT_MOVE, nx + 60, row_y(1));
  ui.send(INPUT_PRESS, nx + 60, row_y(1), INPUT_FLAG_PRIMARY);
  EXPECT_EQ(ui.send(INPUT_MOVE, nx + 60, row_y(2), INPUT_FLAG_PRIMARY), UI_STEP_ROW_DRAG);
  EXPECT_EQ(ui_state()->tables.drag_row, 1);
  EXPECT_EQ(ui.send(INPUT_MOVE, nx + 60, row_y(6), INPUT_FLAG_PRIMARY), 0);
  EXPECT_EQ(ui_state()->tables.drop_row, 6);
  EXPECT_EQ(ui.pixel(nx + 150, top + 6 * 28), Ui::palette(14));
  ui.send(INPUT_MOVE, nx + 60, row_y(5), INPUT_FLAG_PRIMARY);
  EXPECT_EQ(ui_state()->tables.drop_slot, UI_NONE);
  ui.send(INPUT_RELEASE, nx + 60, row_y(5));
  EXPECT_EQ(ui_state()->tables.dragging, 0);
  t->reorder = t->drop_target = 0;

  // Two-line rows keep their height; icons: a swatch square in its colour.
  t->two_line = 1;
  EXPECT_EQ(table_set_row_height(90, 22), 0);
  EXPECT_EQ(table_row_height(90), 28u);
  t->two_line = 0;
  // A 2 x 2 pixel icon ("QZIC", width, height, pixels with tone 255 in the top byte).
  alignas(8) static const u32 pixel_icon[3 + 4] = {0x43495A51u, 2, 2, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu,
                                                    0xFF0000FFu};
  static u64 icons[8] = {0x2266AA, 0x2266AA, 0, 0, 0, 0, 0, 0};
  icons[2] = (u64)(uintptr_t)pixel_icon;
  t->icons = icons;
  EXPECT_EQ(table_icon_width(a, 0), 30);
  ui.frame();
  ui.save("table_options");
  // The swatch 0x2266AA is drawn with red and blue exchanged; rows 0 and 1: the box from x + 9, 22 high.
  EXPECT_EQ(ui.pixel(nx + 11, top + 28 + 6), 0xAA6622u);
  // The pixel icon fills its 22-pixel box at scale 11 from x + 9, in its colour (blue and red exchanged).
  EXPECT_EQ(ui.pixel(nx + 14, top + 2 * 28 + 8), 0xFF0000u);
  EXPECT_EQ(ui.pixel(nx + 29, top + 2 * 28 + 22), 0xFF0000u);
  EXPECT_EQ(ui.pixel(nx + 33, top + 2 * 28 + 14), Ui::palette(6));
  t->icons = nullptr;
}

TEST(Table, EllipsisAndToolkitText) {
  static const char text[] = "Left\tRight\nA rather long first cell that cannot fit\t7\n";
  Ui ui([] { table_create_from_text(ui_content_parent(), 95, 300, 120, 2, text); });
  ASSERT_TRUE(ui.ok);
  u64 size = 15;
  const char* fits = "short";
  EXPECT_EQ(table_ellipsize(fits, 200, size), fits);
  const char* longer = "A rather long first cell that cannot fit";
  const char* cut = table_ellipsize(longer, 100, size);
  std::string c = cut;
  ASSERT_GE(c.size(), 4u);
  EXPECT_EQ(c.substr(c.size() - 3), "...");
  EXPECT_EQ(std::string(longer).substr(0, c.size() - 3), c.substr(0, c.size() - 3));
  EXPECT_LE(wlib_text_width(0, size, cut, c.size()), 100u);
  // One more character would not fit.
  std::string more = std::string(longer).substr(0, c.size() - 2) + "...";
  EXPECT_GT(wlib_text_width(0, size, more.c_str(), more.size()), 100u);
  // Never inside a character; unchanged below 24 pixels, above 255 bytes or empty.
  const char* accents = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  std::string a = table_ellipsize(accents, 40, size);
  EXPECT_EQ((a.size() - 3) % 2, 0u);
  EXPECT_EQ(table_ellipsize(longer, 23, size), longer);
  std::string huge(256, 'w');
  EXPECT_EQ(table_ellipsize(huge.c_str(), 100, size), huge.c_str());
  EXPECT_STREQ(table_ellipsize("", 100, size), "");

  // toolkit_text: the long cell ends in dots inside its column; a right-aligned column
  // puts its text against the right edge less 14 pixels.
  u64 slot = (u64)table_index(95);
  table_slot(slot)->toolkit_text = 1;
  table_slot(slot)->right_aligned = 2;
  table_select_row(95, UI_NONE);
  ui.frame();
  ui.save("table_toolkit_text");
  i64 nx, ny, nw, nh;
  ASSERT_TRUE(table_node_rect(slot, &nx, &ny, &nw, &nh));
  i64 top = table_rows_top(slot);
  auto dark_columns = [&](i64 x0, i64 x1, i64 y0, i64 y1) {
    i64 first = -1, last = -1;
    for (i64 x = x0; x < x1; ++x)
      for (i64 y = y0; y < y1; ++y)
        if ((ui.pixel(x, y) & 0xFF) < 0xA0) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return std::pair<i64, i64>(first, last);
  };
  auto cell0 = dark_columns(nx, nx + 149, top, top + 28);
  EXPECT_GE(cell0.first, nx + 10);
  EXPECT_LT(cell0.second, nx + 149 - 12 + 2);
  i64 seven = (i64)wlib_text_width(0, size, "7", 1);
  auto cell1 = dark_columns(nx + 149, nx + 298, top, top + 28);
  EXPECT_NEAR((double)cell1.first, (double)(nx + 298 - 14 - seven), 2.0);
}

TEST(Table, TraceLines) {
  static const char text[] = "Name\tValue\nA\tB\n";
  Ui ui([] { table_create_from_text(ui_content_parent(), 97, 300, 120, 2, text); });
  ASSERT_TRUE(ui.ok);
  // Trace mode follows the caret blink switch: off while /etc/uitrace exists.
  ui.r.root.write("/etc/uitrace", "");
  UiRoot::reset_all();
  ui.ok = false;
  testing::internal::CaptureStdout();
  ui.ok = ui_start(0, 0, 400, 300, "t", build_trampoline);
  ui.frame();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ui.ok);
  u64 slot = (u64)table_index(97);
  i64 nx, ny, nw, nh;
  ASSERT_TRUE(table_node_rect(slot, &nx, &ny, &nw, &nh));
  const u32* pal = uitheme_palette(ui_theme());
  auto swap = [](u32 c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  u64 px = wlib_font_px();
  i64 base = ny + 2 + (24 + (i64)wlib_font_ascent(0, px)) / 2;
  std::string expect = "wlib: text2 win=" + std::to_string(ui_window()) + " kind=5 x=" + std::to_string(nx + 10) +
                       " base=" + std::to_string(base) + " fg=" + std::to_string(swap(pal[11] & 0xFFFFFF)) +
                       " bg=" + std::to_string(swap(pal[3] & 0xFFFFFF)) +
                       " tw=" + std::to_string(wlib_text_width(0, px, "Name", 4)) +
                       " ax=" + std::to_string(wlib_window_x((u64)ui_window()) + 2) +
                       " ay=" + std::to_string(wlib_window_y((u64)ui_window()) + 22) + " px=" + std::to_string(px) +
                       " t=Name\n";
  EXPECT_NE(out.find(expect), std::string::npos) << out;
  EXPECT_NE(out.find(" t=Value\n"), std::string::npos);
}

}  // namespace
