// The widget table, layout containers, damage lists and the canvas ring.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "lib/wlib/painter.h"
#include "tests/wlib/wlib_fixture.h"

namespace {

using Rect = std::array<u64, 4>;

// These tests call the widget library without painting and read its tables back: widget words,
// container placement, damage rectangles and queued canvas events. A Fixture supplies a 1000 x 800
// window whose damage list starts empty. Widgets are placed by the container open at the moment
// they are registered, so the order of those calls decides the result. damage_of walks the damage
// list by index until the library reports no more, keeping the list's order, so comparisons also
// check which slot a rectangle occupies.
std::vector<Rect> damage_of(u64 window) {
  std::vector<Rect> out;
  u64 r[4];
  for (u64 i = 0; wlib_damage_rect(window, i, r); ++i) out.push_back({r[0], r[1], r[2], r[3]});
  return out;
}

// The root is a member with an initialiser, so the display size is set up before the constructor
// body calls wlib_init. The damage count is then zeroed so that a test sees just the rectangles it
// adds itself.
struct Fixture {
  WlibRoot root{"display_width=1000\ndisplay_height=800\n"};
  u64 window = 0;
  Fixture() {
    EXPECT_TRUE(wlib_init(false, false));
    window = wlib_window_create(0, 0, 1000, 800, "t", WIN_NORMAL);
    wlib_win_set(window, WF_DAMAGE_COUNT, 0);
  }
};

}  // namespace

TEST(WlibWidgets, FullTableRefusesWithItsLine) {
  Fixture f;
  // Indices are handed out in order from 0. The data word repeats the index, so the last entry can
  // be recognised after the refused registration.
  for (u64 i = 0; i < WLIB_WIDGETS; ++i) ASSERT_EQ(wlib_widget_register(WK_LABEL, i, 10, 10, false), i);
  testing::internal::CaptureStdout();
  EXPECT_EQ(wlib_widget_register(WK_BUTTON, 999, 10, 10, true), WLIB_NO_WIDGET);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "wlib: WIDGETTAFEL VOLL -- MAXWD erreicht\n");
  EXPECT_EQ(wlib_widget_count(), WLIB_WIDGETS);
  // The refused button must not have overwritten the last slot, which still has its own data and
  // its label kind.
  EXPECT_EQ(wd_get(WLIB_WIDGETS - 1, WD_DATA), WLIB_WIDGETS - 1);
  EXPECT_EQ(wd_get(WLIB_WIDGETS - 1, WD_KIND), (u64)WK_LABEL);
  // Index 224 is ignored or answers 0 everywhere.
  wd_set(WLIB_WIDGETS, WD_KIND, 5);
  EXPECT_EQ(wd_get(WLIB_WIDGETS, WD_KIND), 0u);
  // Here the widget is valid but the word is one past the end of its entry, and that reads as 0
  // too.
  EXPECT_EQ(wd_get(0, WD_TABLE_WORDS), 0u);
  EXPECT_EQ(wlib_canvas_create(nullptr, 4, 4), WLIB_NO_WIDGET);
  EXPECT_EQ(wlib_focus_get(), WLIB_NO_WIDGET);  // no focusable widget made it in
}

TEST(WlibWidgets, RegistrationTakesPendingSizeAndFirstFocus) {
  Fixture f;
  u64 a = wlib_widget_register(WK_LABEL, 0, 10, 12, false);
  // The pending size replaces the next widget's requested width with 50; a 0 means no override, so
  // the height stays 12.
  wlib_next_widget_size(50, 0);
  u64 b = wlib_widget_register(WK_BUTTON, 0, 10, 12, true);
  u64 c = wlib_widget_register(WK_BUTTON, 0, 10, 12, true);
  EXPECT_EQ(wd_get(a, WD_REQ_W), 10u);
  EXPECT_EQ(wd_get(b, WD_REQ_W), 50u);
  EXPECT_EQ(wd_get(b, WD_REQ_H), 12u);
  EXPECT_EQ(wd_get(c, WD_REQ_W), 10u);  // the pending size is used once
  // Focus goes to the first focusable widget registered: a is not focusable, and c does not take
  // it from b.
  EXPECT_EQ(wlib_focus_get(), b);
  EXPECT_EQ(wd_get(b, WD_WINDOW), f.window);
  EXPECT_EQ(wd_get(b, WD_CONTAINER), WLIB_NO_CONTAINER);
  u32 px[4] = {};
  u64 cv = wlib_canvas_create(px, 2, 2);
  EXPECT_EQ(wd_get(cv, WD_AUX_C), 2u);
  wlib_canvas_set_pixels(a, px, 9, 9, 9);  // not a canvas: ignored
  EXPECT_EQ(wd_get(a, WD_AUX_A), 0u);
}

TEST(WlibLayout, ContainersPlaceTheirWidgets) {
  Fixture f;
  // A column opened at 13 starts at 16; widths round down, heights up.
  u64 col = wlib_column_open(f.window, 13, 13, 210, 0, 5, 6);
  EXPECT_EQ(wlib_container_get(col, CF_X), 16u);
  u64 a = wlib_widget_register(WK_BUTTON, 0, 0, 0, true);
  u64 b = wlib_widget_register(WK_BUTTON, 0, 90, 30, true);
  // The origin is 16 plus padding 5, so 21. A requested width of 0 takes the inner width, 210 - 2
  // * 5 = 200. b follows at 21 + 24 + 6 = 51, and its request of 90 x 30 goes up to multiples of
  // four, 92 x 32.
  EXPECT_EQ((Rect{wd_get(a, WD_X), wd_get(a, WD_Y), wd_get(a, WD_W), wd_get(a, WD_H)}), (Rect{21, 21, 200, 24}));
  EXPECT_EQ((Rect{wd_get(b, WD_X), wd_get(b, WD_Y), wd_get(b, WD_W), wd_get(b, WD_H)}), (Rect{21, 51, 92, 32}));
  // A row: the room left caps the width; the inner height is used.
  wlib_container_open(f.window, CONTAINER_ROW, 0, 200, 100, 30, 2, 4, 0);
  u64 r1 = wlib_widget_register(WK_BUTTON, 0, 50, 0, true);
  u64 r2 = wlib_widget_register(WK_BUTTON, 0, 50, 0, true);
  EXPECT_EQ((Rect{wd_get(r1, WD_X), wd_get(r1, WD_Y), wd_get(r1, WD_W), wd_get(r1, WD_H)}), (Rect{2, 202, 52, 24}));
  // r2 starts at 2 + 52 + 4 = 58. The inner width ends at 98, so 40 remain although 50 were asked
  // for. The inner height of 30 - 2 * 2 = 26 goes down to 24.
  EXPECT_EQ((Rect{wd_get(r2, WD_X), wd_get(r2, WD_Y), wd_get(r2, WD_W), wd_get(r2, WD_H)}), (Rect{58, 202, 40, 24}));
  // A grid of 3 columns, inner width 300, gap 10: cells of 92.
  u64 grid = wlib_container_open(f.window, CONTAINER_GRID, 0, 400, 300, 0, 0, 10, 3);
  std::vector<u64> cells;
  // The second cell alone asks for a height, 40, which sets the height of the first line. The cell
  // width is (300 - 2 * 10) / 3 = 93, rounded down to 92, so cells start 102 apart.
  for (int i = 0; i < 4; ++i) cells.push_back(wlib_widget_register(WK_TILE, 0, 0, i == 1 ? 40 : 0, false));
  EXPECT_EQ(wd_get(cells[0], WD_W), 92u);
  EXPECT_EQ(wd_get(cells[1], WD_X), 102u);
  EXPECT_EQ(wd_get(cells[2], WD_X), 204u);
  EXPECT_EQ(wd_get(cells[3], WD_X), 0u);
  EXPECT_EQ(wd_get(cells[3], WD_Y), 400u + 40 + 10);  // the tallest cell of the line
  wlib_container_close();
  // With no container open the widget is registered but not placed, so its width stays 0 despite
  // the request of 7.
  u64 loose = wlib_widget_register(WK_BUTTON, 0, 7, 7, true);
  EXPECT_EQ(wd_get(loose, WD_CONTAINER), WLIB_NO_CONTAINER);
  EXPECT_EQ(wd_get(loose, WD_W), 0u);
  (void)grid;
}

TEST(WlibLayout, RelayoutTakesTheWindowWidthAndSkipsHidden) {
  Fixture f;
  wlib_column_open(f.window, 0, 0, 0, 0, 0, 0);
  u64 a = wlib_widget_register(WK_BUTTON, 0, 0, 0, true);
  // A column of width 0 has nothing to give its widgets at registration; the window's width comes
  // in with wlib_relayout.
  EXPECT_EQ(wd_get(a, WD_W), 0u);
  wlib_relayout();
  EXPECT_EQ(wd_get(a, WD_W), 1000u);
  wlib_win_set(f.window, WF_W, 500);
  wlib_relayout();
  EXPECT_EQ(wd_get(a, WD_W), 1000u);  // the container kept the width it took
  // The column opened above already uses one container, so one fewer than the limit fills the
  // table and the next open is refused.
  for (u64 i = 0; i < WLIB_CONTAINERS - 1; ++i) wlib_container_open(f.window, 1, 0, 0, 10, 10, 0, 0, 1);
  EXPECT_EQ(wlib_container_open(f.window, 1, 0, 0, 10, 10, 0, 0, 1), WLIB_NO_CONTAINER);
}

TEST(WlibDamage, MergesByArea) {
  struct Case {
    const char* name;
    std::vector<Rect> add;
    std::vector<Rect> want;
  };
  // Rectangles are left, top, right, bottom, with right and bottom exclusive. In the cheapest case
  // both unions cost no extra area, and the earlier entry wins. The list holds four: for a fifth,
  // joining the first two costs 1100 - 200 = 900 extra, no more than any other pair, and the
  // newcomer takes the freed second slot.
  const Case cases[] = {
      {"overlapping pair merges", {{0, 0, 10, 10}, {5, 0, 15, 10}}, {{0, 0, 15, 10}}},
      {"far apart stay two", {{0, 0, 10, 10}, {100, 100, 110, 110}}, {{0, 0, 10, 10}, {100, 100, 110, 110}}},
      {"empty dropped", {{5, 5, 5, 10}, {5, 5, 10, 5}}, {}},
      {"cut to the window", {{990, 790, 2000, 2000}}, {{990, 790, 1000, 800}}},
      {"wholly outside", {{1000, 0, 1100, 10}}, {}},
      {"cheapest winner", {{0, 0, 10, 10}, {20, 0, 30, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}, {20, 0, 30, 10}}},
      {"fifth merges cheapest pair",
       {{0, 0, 10, 10}, {100, 0, 110, 10}, {0, 100, 10, 110}, {200, 200, 210, 210}, {500, 500, 510, 510}},
       {{0, 0, 110, 10}, {500, 500, 510, 510}, {0, 100, 10, 110}, {200, 200, 210, 210}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture per case gives an empty list, and the rectangles must go in as listed because
    // merging depends on their order.
    Fixture f;
    for (const Rect& r : c.add) wlib_damage_add(f.window, r[0], r[1], r[2], r[3]);
    EXPECT_EQ(damage_of(f.window), c.want);
  }
}

TEST(WlibDamage, WidgetsAndClosedWindows) {
  Fixture f;
  u64 w = wlib_widget_register(WK_BUTTON, 0, 0, 0, true);
  wd_set(w, WD_X, 100);
  wd_set(w, WD_Y, 50);
  wd_set(w, WD_W, 40);
  wd_set(w, WD_H, 20);
  wlib_widget_invalidate_rect(w, 10, 5, 100, 100);
  // The rectangle is relative to the widget, so it starts at 100 + 10 and 50 + 5. Its far corner
  // is cut to the widget's own edge at 140 and 70.
  EXPECT_EQ(damage_of(f.window), (std::vector<Rect>{{110, 55, 140, 70}}));
  wlib_widget_invalidate(w);
  EXPECT_EQ(damage_of(f.window), (std::vector<Rect>{{100, 50, 140, 70}}));
  wlib_widget_invalidate(5);  // not registered
  EXPECT_EQ(damage_of(f.window).size(), 1u);
  wlib_damage_reset(f.window);
  // A reset does not empty the list; it leaves one rectangle covering the whole window, so
  // everything is painted again.
  EXPECT_EQ(damage_of(f.window), (std::vector<Rect>{{0, 0, 1000, 800}}));
  // The count is cleared before the window is destroyed, so an empty list at the end shows that
  // damage for a closed window is ignored.
  wlib_win_set(f.window, WF_DAMAGE_COUNT, 0);
  wlib_window_destroy(f.window);
  wlib_damage_add(f.window, 0, 0, 10, 10);
  EXPECT_TRUE(damage_of(f.window).empty());
}

TEST(WlibCanvasRing, CoalescesDropsAndTakesInOrder) {
  Fixture f;
  CanvasEvent e;
  // Two moves in a row share an entry; a press between keeps all three.
  wlib_canvas_queue_push(0, CANVAS_MOVE, 1, 0);
  wlib_canvas_queue_push(0, CANVAS_MOVE, 2, 7);
  // The second move overwrites the first in place, so the entry taken below has the newer values 2
  // and 7.
  EXPECT_EQ(wlib_canvas_queue_count(0), 1u);
  wlib_canvas_queue_push(0, CANVAS_PRESS, 3, 1);
  wlib_canvas_queue_push(0, CANVAS_MOVE, 4, 0);
  EXPECT_EQ(wlib_canvas_queue_count(0), 3u);
  ASSERT_TRUE(wlib_canvas_queue_take(0, &e));
  EXPECT_EQ(e.a, 2u);
  EXPECT_EQ(e.b, 7u);
  while (wlib_canvas_queue_take(0, &e)) {
  }
  // A move of another canvas does not merge.
  wlib_canvas_queue_push(0, CANVAS_MOVE, 1, 0);
  wlib_canvas_queue_push(1, CANVAS_MOVE, 1, 0);
  EXPECT_EQ(wlib_canvas_queue_count(0) + wlib_canvas_queue_count(1), 2u);
  // The second take runs once canvas 0 has nothing left, so the loop ends when both canvases are
  // drained.
  while (wlib_canvas_queue_take(0, &e) || wlib_canvas_queue_take(1, &e)) {
  }
  // 64 presses leave 63, the first lost.
  for (u64 i = 0; i < 64; ++i) wlib_canvas_queue_push(0, CANVAS_PRESS, i, 0);
  // The ring holds 63 events. The 64th push drops the oldest, a = 0, so the next one taken has a =
  // 1.
  EXPECT_EQ(wlib_canvas_queue_count(0), 63u);
  ASSERT_TRUE(wlib_canvas_queue_take(0, &e));
  EXPECT_EQ(e.a, 1u);
  while (wlib_canvas_queue_take(0, &e)) {
  }
  // Taking B1 from A1, B1, A2 leaves A1, A2.
  wlib_canvas_queue_push(0, CANVAS_KEY, 'a', 0);
  wlib_canvas_queue_push(1, CANVAS_KEY, 'b', 0);
  wlib_canvas_queue_push(0, CANVAS_KEY, 'c', 0);
  // The canvases share one ring, so this take passes over the older entry of canvas 0 and removes
  // one from the middle. The remaining entries have to keep their order.
  ASSERT_TRUE(wlib_canvas_queue_take(1, &e));
  EXPECT_EQ(e.a, (u64)'b');
  EXPECT_FALSE(wlib_canvas_queue_take(1, &e));
  ASSERT_TRUE(wlib_canvas_queue_take(0, &e));
  EXPECT_EQ(e.a, (u64)'a');
  ASSERT_TRUE(wlib_canvas_queue_take(0, &e));
  EXPECT_EQ(e.a, (u64)'c');
  EXPECT_FALSE(wlib_canvas_queue_take(0, &e));
}
