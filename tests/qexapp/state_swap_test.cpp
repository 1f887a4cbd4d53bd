// The per-window state swap: its switching rules, two windows whose element
// states stay apart (texts, focus, menus, pixels, reader nodes and actions),
// and the input and paint hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/state_swap.h"
#include "lib/qexapp/text_entry.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

constexpr ElementId ENTRY = 5, BUTTON = 6, ONLY_ONE = 7;
i64 g_entry[2], g_button[2];

void build_zero() {
  i64 root = ui_content_parent();
  g_entry[0] = text_field_create(root, ENTRY, 200, "eins");
  g_button[0] = button_create(root, "Null", BUTTON);
}

void build_one() {
  i64 root = ui_content_parent();
  label_create(root, "Zweites Fenster");
  g_entry[1] = text_field_create(root, ENTRY, 200, "zwei");
  g_button[1] = button_create(root, "Eins", BUTTON);
  button_create(root, "Nur hier", ONLY_ONE);
}

struct SwapRoot : UiRoot {
  u64 handles[2] = {0, 0};
  // Window 0 as the fixture opens it, then window 1 beside it.
  bool start_two() {
    if (!start(build_zero, 400, 300)) return false;
    handles[0] = UiRoot::handle();
    if (ui_state_window_add() != 1) return false;
    if (!canvas_host_open(420, 0, 360, 300, "zwei") || !ui_tree_init(build_one)) return false;
    if (ui_step() != 0) return false;
    handles[1] = UiRoot::handle();
    return handles[1] != handles[0];
  }
  static u32 pixel_of(u64 handle, i64 x, i64 y) {
    uint32_t p = 0;
    host_wm_pixel(handle, (uint64_t)x, (uint64_t)y, &p);
    return p;
  }
};

std::string entry_text() { return text_field_text(ENTRY); }

}  // namespace

TEST(UiStateSwap, SwitchingRules) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_zero));
  // The current window: true at once, nothing copied.
  EXPECT_TRUE(ui_state_switch_window(0));
  EXPECT_FALSE(ui_state_window_saved(0));
  // Beyond the window count: refused, nothing saved, nothing changed.
  EXPECT_FALSE(ui_state_switch_window(1));
  EXPECT_FALSE(ui_state_window_saved(0));
  EXPECT_EQ(ui_state_current_window(), 0u);
  // A window never saved: the current one is saved and stays current.
  ui_state_window_count_set(2);
  EXPECT_FALSE(ui_state_switch_window(1));
  EXPECT_TRUE(ui_state_window_saved(0));
  EXPECT_EQ(ui_state_current_window(), 0u);
  EXPECT_EQ(entry_text(), "eins");
  EXPECT_EQ(ui_step(), 0);
  // A saved state comes back whole: a change after the save is undone by a
  // restore of that save.
  ASSERT_TRUE(ui_state_save());
  text_field_set_text(ENTRY, "anders");
  ui_state_restore(0);
  EXPECT_EQ(entry_text(), "eins");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_find(BUTTON), g_button[0]);
  ui_state_window_count_set(1);
}

TEST(UiStateSwap, TwoWindowsKeepTheirStatesApart) {
  SwapRoot r;
  ASSERT_TRUE(r.start_two());
  EXPECT_EQ(ui_state_window_count(), 2u);
  EXPECT_EQ(ui_state_current_window(), 1u);
  EXPECT_EQ(entry_text(), "zwei");
  EXPECT_EQ(element_find(ONLY_ONE), 4);
  i64 window1 = ui_window();

  // Window 0: its own text, tree and window.
  ASSERT_TRUE(ui_state_switch_window(0));
  EXPECT_EQ(entry_text(), "eins");
  EXPECT_EQ(element_find(ONLY_ONE), -1);
  EXPECT_NE(ui_window(), window1);
  EXPECT_EQ(UiRoot::handle(), r.handles[0]);

  // Typing into window 0 changes window 0 only.
  host_wm_inject_pointer(r.handles[0], WIN_EV_PRESS, (u64)UiRoot::cx(g_entry[0]), (u64)UiRoot::cy(g_entry[0]), 1);
  host_wm_inject_pointer(r.handles[0], WIN_EV_RELEASE, (u64)UiRoot::cx(g_entry[0]), (u64)UiRoot::cy(g_entry[0]), 0);
  EXPECT_EQ(ui_step(), 0);
  UiRoot::key("End");
  UiRoot::key("s");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(entry_text(), "einss");
  // A menu opened in window 0 stays in window 0.
  const char items[] = "A\0B";
  popup_menu_open(10, 10, 100, items, 2);
  EXPECT_EQ(ui_step(), 0);

  ASSERT_TRUE(ui_state_switch_window(1));
  EXPECT_EQ(entry_text(), "zwei");
  EXPECT_FALSE(popup_menu_is_open());
  EXPECT_EQ(element_focused_id(), 0);
  // A click in window 1 while it is current activates window 1's button.
  host_wm_inject_pointer(r.handles[1], WIN_EV_PRESS, (u64)UiRoot::cx(g_button[1]), (u64)UiRoot::cy(g_button[1]), 1);
  host_wm_inject_pointer(r.handles[1], WIN_EV_RELEASE, (u64)UiRoot::cx(g_button[1]), (u64)UiRoot::cy(g_button[1]), 0);
  EXPECT_EQ(ui_step(), BUTTON);
  r.save_png("qexapp_state_swap_one");

  ASSERT_TRUE(ui_state_switch_window(0));
  EXPECT_TRUE(popup_menu_is_open());
  EXPECT_EQ(entry_text(), "einss");
  // Each window's image shows its own tree: window 1's first row is a
  // label, window 0's is its entry.
  u32 input_bg = qexb_swap_rb(uitheme_palette(qexb_theme())[UI_INPUT_BG]) & 0xFFFFFF;
  EXPECT_EQ(SwapRoot::pixel_of(r.handles[0], 380, 20), input_bg);
  EXPECT_NE(SwapRoot::pixel_of(r.handles[1], 340, 20), input_bg);
  popup_menu_take_choice();
}

TEST(UiStateSwap, ReaderSeesAndActsInEveryWindow) {
  SwapRoot r;
  ASSERT_TRUE(r.start_two());
  ASSERT_TRUE(ui_state_switch_window(0));
  A11yNode nodes[64];
  u64 n = a11y_snapshot(nullptr, nodes, 0, 64);
  EXPECT_EQ(ui_state_current_window(), 0u) << "the snapshot switches back";
  // Window 1's nodes follow window 0's, with ids of slot 1.
  u64 slot1 = 0, button1 = 0;
  for (u64 i = 0; i < n; ++i) {
    u64 id = nodes[i].head >> 48;
    if (id >= a11y_node_id(1, 0)) {
      ++slot1;
      if (std::string(nodes[i].name) == "Nur hier") button1 = id;
    }
  }
  EXPECT_EQ(slot1, 4u);
  ASSERT_NE(button1, 0u);
  // Acting on window 1's button while window 0 is current: window 1's next
  // step reports it, window 0's does not.
  a11y_activate(nullptr, button1);
  EXPECT_EQ(ui_state_current_window(), 0u);
  EXPECT_EQ(ui_step(), 0);
  ASSERT_TRUE(ui_state_switch_window(1));
  EXPECT_EQ(ui_step(), ONLY_ONE);
}

TEST(UiStateSwap, HooksRunForTheirWindowOnly) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_zero));
  static std::vector<i64> seen;
  static u64 paints;
  seen.clear();
  paints = 0;
  ui_input_hook_set(
      [](u64 data, i64 type, i64, i64, i64, i64 key) {
        EXPECT_EQ(data, 42u);
        if (type == INPUT_KEY) seen.push_back(key);
        if (type == INPUT_KEY && key == 'x') ui_input_hook_consume();
      },
      42);
  ui_paint_hook_set(
      [](u64) {
        ++paints;
        ui_test_fill(300, 200, 40, 40, 0x00AA00);
      },
      0);
  element_focus(ENTRY);
  UiRoot::key("End");
  UiRoot::key("x");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_TRUE(seen.empty()) << "no hook window yet";
  EXPECT_EQ(paints, 0u);
  EXPECT_EQ(entry_text(), "einsx");

  ui_hooks_window_set(0);
  UiRoot::key("x");
  UiRoot::key("y");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(seen, (std::vector<i64>{'x', 'y'}));
  EXPECT_EQ(entry_text(), "einsxy") << "the consumed x never reached the entry";
  EXPECT_GE(paints, 1u);
  const char items[] = "A\0B";
  popup_menu_open(320, 210, 100, items, 2);
  EXPECT_EQ(ui_step(), 0);
  // The hook paints after the scene, before the overlays: the menu covers it.
  EXPECT_EQ(UiRoot::pixel(305, 205), 0x00AA00u);
  EXPECT_NE(UiRoot::pixel(335, 225), 0x00AA00u);
  popup_menu_take_choice();

  // Hooks of another window stay silent.
  ui_hooks_window_set(1);
  seen.clear();
  UiRoot::key("Esc");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_TRUE(seen.empty());
  ui_hooks_window_set(-1);
}
