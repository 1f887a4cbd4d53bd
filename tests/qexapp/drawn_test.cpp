// Role colours, the explicit-colour drawing functions and the elements the
// application paints itself (drawn areas, drawn buttons, cards), read back
// from the server's image of the window.
#include <gtest/gtest.h>

#include "lib/qex/gfx/theme_record.h"
#include "lib/qexapp/roles.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/wlib/bridge.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

i64 g_area[2], g_button[2], g_card, g_card_label;
bool g_with_areas = true;
u64 g_button_calls[2];

void paint_red(u64, i64 x, i64 y, i64 w, i64 h) { ui_fill_rrect_rgb(x, y, w, h, 0, 0xD02020); }
void paint_green(u64 data, i64 x, i64 y, i64 w, i64 h) { ui_fill_rrect_rgb(x, y, w, h, 0, (u32)data); }
void paint_first(u64, i64, i64, i64, i64, i64) {}
void paint_second(u64, i64 id, i64 x, i64 y, i64 w, i64 h) {
  ++g_button_calls[id - 31];
  ui_fill_rrect_rgb(x, y, w, h, 0, id == 31 ? 0x2050E0 : 0xE0A020);
}

void build_drawn() {
  i64 root = ui_content_parent();
  i64 row = row_create(root);
  if (g_with_areas) {
    g_area[0] = drawn_area_create(row, 21, 40, 30, UiAreaPaint{paint_red, 0});
    g_area[1] = drawn_area_create(row, 22, 40, 30, UiAreaPaint{paint_green, 0x20A040});
  }
  g_button[0] = drawn_button_create(row, 31, 50, 30, UiButtonPaint{paint_first, 0});
  g_button[1] = drawn_button_create(row, 32, 50, 30, UiButtonPaint{paint_second, 0});
  g_card = card_create(root);
  g_card_label = label_create(g_card, "Karte");
}

u32 shown(u32 palette_colour) { return qexb_swap_rb(palette_colour & 0xFFFFFF); }

}  // namespace

TEST(UiRoles, RoleTable) {
  UiRoot r;
  ASSERT_TRUE(r.start([] {}));
  struct Case {
    i64 role;
    u32 entry;
  };
  const Case cases[] = {{0, 6}, {1, 8}, {2, 14}, {3, 19}, {4, 10}, {5, 11}, {6, 1},
                        {7, 6}, {8, 18}, {9, 17}, {10, 6}, {-1, 6}, {255, 6}};
  const u32* palette = uitheme_palette(ui_theme());
  for (const Case& c : cases) {
    EXPECT_EQ(ui_role_palette_entry(c.role), c.entry) << c.role;
    EXPECT_EQ(ui_role_colour(c.role), 0xFF000000u | palette[c.entry]) << c.role;
  }
  // Explicit colours exchange red and blue and take the alpha given.
  EXPECT_EQ(ui_rgb_colour(0x123456, 0xFF), 0xFF563412u);
  EXPECT_EQ(ui_rgb_colour(0xABCDEF, 0x1E), 0x1EEFCDABu);
}

TEST(UiRoles, ExplicitColourOfThePaletteDrawsThePaletteEntry) {
  UiRoot r;
  static u32 accent_rgb;
  ASSERT_TRUE(r.start([] {}));
  const u32* palette = uitheme_palette(ui_theme());
  // The bridge copied the appearance engine's accent into entry 14 with red and
  // blue exchanged; drawn back as 0xRRGGBB it is exactly that entry.
  accent_rgb = qexb_swap_rb(palette[UI_ACCENT]);
  ui_fill_rrect_rgb(10, 10, 30, 20, 4, accent_rgb);
  ui_fill_rrect(50, 10, 30, 20, 4, UI_ROLE_ACCENT);
  ui_stroke_rrect_rgb(90, 10, 30, 20, 0, 2, 0x00FF00);
  ui_fill_rrect_rgba(130, 10, 30, 20, 0, 0x0000FF, 0);  // fully transparent: nothing
  canvas_host_present();
  EXPECT_EQ(r.pixel(25, 20), shown(palette[UI_ACCENT]));
  EXPECT_EQ(r.pixel(25, 20), r.pixel(65, 20));
  EXPECT_EQ(r.pixel(90, 20), 0x00FF00u);
  EXPECT_NE(r.pixel(105, 20), 0x00FF00u);
  EXPECT_EQ(r.pixel(145, 20), r.pixel(300, 300));
}

TEST(UiRoles, DrawnAreasButtonsAndCards) {
  UiRoot r;
  g_with_areas = true;
  g_button_calls[0] = g_button_calls[1] = 0;
  ASSERT_TRUE(r.start(build_drawn));
  r.save_png("qexapp_drawn");
  EXPECT_EQ(r.pixel(UiRoot::cx(g_area[0]), UiRoot::cy(g_area[0])), 0xD02020u);
  EXPECT_EQ(r.pixel(UiRoot::cx(g_area[1]), UiRoot::cy(g_area[1])), 0x20A040u);
  // Both drawn buttons paint with the callback given last, each with its id.
  EXPECT_EQ(r.pixel(UiRoot::cx(g_button[0]), UiRoot::cy(g_button[0])), 0x2050E0u);
  EXPECT_EQ(r.pixel(UiRoot::cx(g_button[1]), UiRoot::cy(g_button[1])), 0xE0A020u);
  EXPECT_EQ(g_button_calls[0], 1u);
  EXPECT_EQ(g_button_calls[1], 1u);
  // The card: panel colour (palette 2) inside, its child padded 12 and 10.
  const u32* palette = uitheme_palette(ui_theme());
  EXPECT_EQ(r.pixel(element_x(g_card) + 4, element_y(g_card) + element_height(g_card) - 4), shown(palette[UI_SURFACE]));
  EXPECT_EQ(element_x(g_card_label), element_x(g_card) + 12);
  EXPECT_EQ(element_y(g_card_label), element_y(g_card) + 10);
  // A click on a drawn button reports its id.
  r.click(UiRoot::cx(g_button[1]), UiRoot::cy(g_button[1]));
  EXPECT_EQ(ui_step(), 32);
  // A rebuild without drawn areas paints none of the old ones.
  g_with_areas = false;
  ui_request_rebuild();
  ui_step();
  EXPECT_EQ(ui_state()->drawn.count, 0u);
  EXPECT_NE(r.pixel(element_x(g_button[0]) - 20, UiRoot::cy(g_button[0])), 0xD02020u);
}

TEST(UiRoles, ThirteenthDrawnAreaIsAnEmptyElement) {
  UiRoot r;
  static i64 last;
  ASSERT_TRUE(r.start([] {
    for (int i = 0; i < 13; ++i) last = drawn_area_create(ui_content_parent(), 100 + i, 10, 4, UiAreaPaint{paint_red, 0});
  }));
  EXPECT_GE(last, 0);
  EXPECT_EQ(ui_state()->drawn.count, UI_DRAWN_AREAS);
  EXPECT_EQ(r.pixel(UiRoot::cx(last), UiRoot::cy(last)), r.pixel(470, 310));
}
