// The title strip: the layout with and without it, its colour following the
// window's activity, the span report to the window server, and its four
// painters read back from the window.
#include <gtest/gtest.h>

#include "lib/qexapp/element_node.h"
#include "lib/qexapp/title_strip.h"
#include "lib/theme/roles.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

constexpr ElementId CLOSE = 70, MENU = 71, FLAT = 72, SELECTED = 73, DISABLED = 74, PLAIN = 75, FACE = 76;
constexpr u32 ICON_CLOSE = 0xE5CD;
i64 g_label, g_close, g_menu, g_flat, g_selected, g_disabled, g_plain, g_face;
i64 g_shift = 0;  // design units of space before the strip's first button

void build_with_strip() {
  i64 strip = title_strip_node();
  if (strip >= 0) {
    if (g_shift) spacer_create(strip, g_shift, 10);
    g_menu = strip_text_button_create(strip, "Datei", MENU);
    g_flat = strip_text_button_create(strip, "Ansicht", FLAT);
    g_selected = strip_text_button_create(strip, "Aktiv", SELECTED);
    widget_set_selected(scene_widget(ui_scene(), (u64)g_selected), true);
    g_disabled = strip_text_button_create(strip, "Aus", DISABLED);
    element_set_enabled(g_disabled, false);
    g_close = strip_icon_button_create(strip, ICON_CLOSE, CLOSE, false);
    element_set_size(g_close, 30, 12);
  }
  g_label = label_create(ui_content_parent(), "Inhalt");
  g_plain = button_create(row_create(ui_content_parent()), "Aus", PLAIN);
  element_set_enabled(g_plain, false);
}

u32 rgb(u32 entry) { return qexb_swap_rb(uitheme_palette(qexb_theme())[entry]) & 0xFFFFFF; }
u32 role(u64 r) { return (u32)theme_role_colour_latest(r) & 0xFFFFFF; }

bool has_pixel(i64 x0, i64 y0, i64 x1, i64 y1, u32 colour) {
  for (i64 y = y0; y < y1; ++y)
    for (i64 x = x0; x < x1; ++x)
      if (UiRoot::pixel(x, y) == colour) return true;
  return false;
}

struct StripRoot : UiRoot {
  StripRoot() { g_shift = 0; }
  ~StripRoot() { title_strip_reset_for_tests(); }
};

// What the full-state and on-face painters hand the draw callback.
struct Drawn {
  u64 value;
  i64 x, y, w, h;
  u32 state;
  int calls;
} g_drawn;
void record_face(u64 value, i64 x, i64 y, i64 w, i64 h, u32 state) {
  g_drawn = Drawn{value, x, y, w, h, state, g_drawn.calls + 1};
}

bool g_full_state = true;
void build_faces() {
  i64 root = ui_content_parent();
  g_face = custom_button_create(root, FACE, "Kachel", 120, 40, 9, record_face);
  element_paint_callback_set(ui_scene(), (u64)g_face, 5, g_full_state ? custom_paint_full_state : custom_paint_on_face);
  WidgetNode* w = scene_widget(ui_scene(), (u64)g_face);
  widget_set_selected(w, true);
  element_set_enabled(g_face, false);
}

}  // namespace

TEST(UiTitleStrip, OffTheRootIsThePlainColumn) {
  StripRoot r;
  ASSERT_TRUE(r.start(build_with_strip));
  EXPECT_FALSE(title_strip_on());
  EXPECT_EQ(title_strip_node(), -1);
  EXPECT_EQ(ui_content_parent(), (i64)scene_root(ui_scene()));
  EXPECT_EQ(element_x(g_label), 8);
  EXPECT_EQ(element_y(g_label), 8);
  EXPECT_EQ(element_y(g_plain), 8 + 24 + 8);  // the row holding it
}

TEST(UiTitleStrip, OnTheStripAndTheContentColumn) {
  StripRoot r;
  title_strip_set(true, 40);
  ASSERT_TRUE(r.start(build_with_strip, 480, 320));
  r.save_png("qexapp_title_strip");
  i64 strip = title_strip_node(), content = ui_content_parent();
  ASSERT_GE(strip, 0);
  EXPECT_EQ(scene_parent(ui_scene(), (u64)strip), scene_root(ui_scene()));
  EXPECT_EQ(scene_parent(ui_scene(), (u64)content), scene_root(ui_scene()));
  EXPECT_EQ(element_x(strip), 0);
  EXPECT_EQ(element_y(strip), 0);
  EXPECT_EQ(element_width(strip), 480);
  EXPECT_EQ(element_height(strip), 40);
  EXPECT_EQ(element_y(content), 40);
  EXPECT_EQ(element_height(content), 320 - 40);
  EXPECT_EQ(element_x(g_label), 8);
  EXPECT_EQ(element_y(g_label), 48);
  EXPECT_EQ(element_x(g_menu), 8);  // the strip's left padding
  // The window is the active one: the strip in the title-bar colour.
  EXPECT_TRUE(title_strip_active());
  EXPECT_EQ(UiRoot::pixel(400, 3), role(18));
  // Not active any more: one step later the strip is painted in role 20's
  // colour; active again, in role 18's.
  host_wm_attr_set(UiRoot::handle(), WIN_ATTR_ACTIVE, 0);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_FALSE(title_strip_active());
  EXPECT_EQ(UiRoot::pixel(400, 3), role(20));
  host_wm_attr_clear(UiRoot::handle(), WIN_ATTR_ACTIVE);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(UiRoot::pixel(400, 3), role(18));
  // The strip's buttons work like any other.
  UiRoot::click(UiRoot::cx(g_flat), UiRoot::cy(g_flat));
  EXPECT_EQ(ui_step(), FLAT);
}

TEST(UiTitleStrip, SpanIsReportedOncePerChange) {
  StripRoot r;
  title_strip_set(true, 40);
  title_strip_span_set(FLAT);
  ASSERT_TRUE(r.start(build_with_strip, 480, 320));
  u64 value = 0, writes = 0;
  ASSERT_TRUE(host_wm_property(UiRoot::handle(), WIN_PROP_RANGE, &value, &writes));
  i64 left = element_x(g_flat), right = left + element_width(g_flat);
  EXPECT_EQ(writes, 1u);
  EXPECT_EQ(value, (u64)right << 32 | (u64)left);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_step(), 0);
  ASSERT_TRUE(host_wm_property(UiRoot::handle(), WIN_PROP_RANGE, &value, &writes));
  EXPECT_EQ(writes, 1u) << "an unchanged span is not sent again";
  // The element moves: one new report.
  g_shift = 30;
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_step(), 0);
  ASSERT_TRUE(host_wm_property(UiRoot::handle(), WIN_PROP_RANGE, &value, &writes));
  EXPECT_EQ(writes, 2u);
  EXPECT_EQ(value & 0xFFFFFFFF, (u64)left + 30);
  // An id no element carries: nothing.
  title_strip_span_set(999);
  EXPECT_EQ(ui_step(), 0);
  ASSERT_TRUE(host_wm_property(UiRoot::handle(), WIN_PROP_RANGE, &value, &writes));
  EXPECT_EQ(writes, 2u);
}

TEST(UiTitleStrip, ButtonsOfTheStrip) {
  StripRoot r;
  title_strip_set(true, 40);
  ASSERT_TRUE(r.start(build_with_strip, 480, 320));
  u32 strip = role(18);
  // A flat text button: nothing under it at rest, its caption in palette 13.
  i64 fx = element_x(g_flat), fy = element_y(g_flat), fw = element_width(g_flat), fh = element_height(g_flat);
  EXPECT_EQ(UiRoot::pixel(fx + 2, fy + 2), strip);
  EXPECT_EQ(UiRoot::pixel(fx + fw - 3, fy + fh / 2), strip);
  EXPECT_TRUE(has_pixel(fx, fy, fx + fw, fy + fh, rgb(UI_TEXT_ON_ACCENT)));
  EXPECT_FALSE(has_pixel(fx, fy, fx + fw, fy + fh, rgb(UI_TEXT)));
  // Under the pointer: the hover colour.
  UiRoot::move(fx + fw / 2, fy + fh / 2);
  EXPECT_EQ(ui_step(), 0);
  r.save_png("qexapp_title_strip_hover");
  EXPECT_EQ(UiRoot::pixel(fx + 3, fy + fh / 2), rgb(UI_CONTROL_HOVER));
  // Selected: an ordinary selected push button, accent face and caption.
  i64 sx = element_x(g_selected), sy = element_y(g_selected), sw = element_width(g_selected);
  EXPECT_EQ(UiRoot::pixel(sx + 3, sy + element_height(g_selected) / 2), rgb(UI_ACCENT));
  EXPECT_TRUE(has_pixel(sx, sy, sx + sw, sy + element_height(g_selected), rgb(UI_TEXT)));
  // Disabled: as the ordinary disabled button of the content column.
  i64 dx = element_x(g_disabled), dy = element_y(g_disabled);
  i64 px = element_x(g_plain), py = element_y(g_plain);
  ASSERT_EQ(element_width(g_disabled), element_width(g_plain));
  for (i64 k : {3, 8}) EXPECT_EQ(UiRoot::pixel(dx + k, dy + k), UiRoot::pixel(px + k, py + k)) << k;
}

TEST(UiTitleStrip, IconButtonPlacesItsIcon) {
  StripRoot r;
  title_strip_set(true, 40);
  ASSERT_TRUE(r.start(build_with_strip, 480, 320));
  // 30 x 12: the icon is 12 square, 9 pixels in from the left.
  i64 x = element_x(g_close), y = element_y(g_close);
  ASSERT_EQ(element_width(g_close), 30);
  ASSERT_EQ(element_height(g_close), 12);
  u32 face = UiRoot::pixel(x + 4, y + 6);
  for (i64 k = 2; k < 9; ++k) EXPECT_EQ(UiRoot::pixel(x + k, y + 6), face) << k;
  for (i64 k = 21; k < 28; ++k) EXPECT_EQ(UiRoot::pixel(x + k, y + 6), face) << k;
  bool ink = false;
  for (i64 yy = y; yy < y + 12; ++yy)
    for (i64 xx = x + 9; xx < x + 21; ++xx) ink = ink || UiRoot::pixel(xx, yy) != face;
  EXPECT_TRUE(ink);
}

TEST(UiTitleStrip, FullStatePainterHandsTheStateWord) {
  StripRoot r;
  g_drawn = Drawn{};
  g_full_state = true;
  ASSERT_TRUE(r.start(build_faces, 480, 320));
  EXPECT_GE(g_drawn.calls, 1);
  EXPECT_EQ(g_drawn.state, 17u);  // selected and disabled
  EXPECT_EQ(g_drawn.value, 5u);
  EXPECT_EQ(g_drawn.x, element_x(g_face));
  EXPECT_EQ(g_drawn.w, element_width(g_face));
  // On its face: the widget's own face first, without its caption.
  g_drawn = Drawn{};
  g_full_state = false;
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(g_drawn.state, 17u);
  // Before any custom button filled the slot, nothing is drawn.
  builders_reset_for_tests();
  EXPECT_EQ(custom_draw_slot(), nullptr);
  WidgetNode w;
  widget_init(&w, WIDGET_BUTTON);
  widget_set_rect(&w, 10, 10, 40, 20);
  g_drawn = Drawn{};
  custom_paint_full_state(1, ui_paint_context(), &w);
  EXPECT_EQ(g_drawn.calls, 0);
}
