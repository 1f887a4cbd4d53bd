// Damage-limited frames of the running shell, in one process: after a hover,
// a press or a focus change, the frame painted only over the damaged
// rectangles must equal, pixel for pixel, the same state painted whole, both
// in the element layer's buffer (marks included) and in the window server's
// image of the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/window_server.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/search.h"
#include "kernel/user/settings/pages/apps/apps_data.h"
#include "lib/base/sys_abi.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/frame_damage.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_file.h"
#include "lib/wlib/event_loop.h"
#include "tests/support/settings_in_process.h"

namespace {

constexpr u64 KEY_TAB = 9;

SettingsInProcess& app() { return settings_in_process(); }

struct Frame {
  std::vector<u32> back;    // the element layer's buffer, alpha marks included
  std::vector<u32> shown;   // the server's image, 0x00RRGGBB
};

Frame frame_now() {
  Frame f;
  u64 w = canvas_host_width(), h = canvas_host_height();
  const u32* px = canvas_host_pixels();
  f.back.assign(px, px + w * h);
  f.shown.resize(w * h);
  for (u64 y = 0; y < h; ++y)
    for (u64 x = 0; x < w; ++x) host_wm_pixel(0, x, y, &f.shown[y * w + x]);
  return f;
}

// The first differing pixel and the number of them, as text; empty when equal.
std::string differences(const std::vector<u32>& a, const std::vector<u32>& b) {
  u64 w = canvas_host_width(), n = 0, first = 0;
  for (u64 i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && n++ == 0) first = i;
  if (n == 0) return "";
  return std::to_string(n) + " pixels, first at x=" + std::to_string(first % w) + " y=" + std::to_string(first / w);
}

void step() { ui_step(); }

void move_to(i64 x, i64 y) {
  host_wm_inject_pointer(0, WIN_EV_MOVE, (u64)x, (u64)y, 0);
  step();
}

// Paints the current state whole and compares it with the frame on screen,
// which the last step painted damage-limited (or, unless `limited`, whole).
void expect_damage_frame_whole(const std::string& what, bool limited = true) {
  if (limited) {
    EXPECT_GT(frame_damage_last_rects(), 0u) << what << ": the frame was painted whole";
  }
  Frame partial = frame_now();
  ui_request_repaint_whole();
  step();
  ASSERT_EQ(frame_damage_last_rects(), 0u) << what;
  EXPECT_EQ(ui_canvas_changed_words(), 0u) << what << ": the window did not show the whole frame";
  Frame whole = frame_now();
  EXPECT_EQ(differences(partial.back, whole.back), "") << what << " (buffer)";
  EXPECT_EQ(differences(partial.shown, whole.shown), "") << what << " (window)";
}

i64 centre_x(i64 node) { return element_x(node) + element_width(node) / 2; }
i64 centre_y(i64 node) { return element_y(node) + element_height(node) / 2; }

// Interactive nodes of the page (kind 5 with an id), at most `cap`, spread
// over the tree.
std::vector<i64> widgets(u64 cap) {
  std::vector<i64> all;
  SceneTree* scene = ui_scene();
  for (u64 n = 0; n < scene_node_count(scene); ++n)
    if (scene_kind(scene, n) == SCENE_WIDGET && scene_id(scene, n) != 0 && element_width((i64)n) > 0 &&
        element_x((i64)n) >= 0 && element_y((i64)n) >= 0 && centre_y((i64)n) < (i64)canvas_host_height())
      all.push_back((i64)n);
  if (all.size() <= cap) return all;
  std::vector<i64> some;
  for (u64 i = 0; i < cap; ++i) some.push_back(all[i * all.size() / cap]);
  return some;
}

void open_page(SettingsPage p) {
  page_switch(p);
  move_to(995, 695);  // a corner that holds no element
  ui_request_repaint();
  step();
}

class DamagePaint : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!app().ok) GTEST_SKIP() << "no window";
  }
};

}  // namespace

TEST_F(DamagePaint, HoverOnAndBetweenNavigationRows) {
  open_page(PAGE_APPEARANCE);
  i64 mouse = element_find((ElementId)page_nav_id(PAGE_MOUSE));
  i64 power = element_find((ElementId)page_nav_id(PAGE_POWER));
  i64 time = element_find((ElementId)page_nav_id(PAGE_TIME));
  ASSERT_GE(mouse, 0);
  ASSERT_GE(power, 0);
  ASSERT_GE(time, 0);
  move_to(element_x(mouse) + 40, centre_y(mouse));
  expect_damage_frame_whole("hover on a row");
  move_to(element_x(power) + 40, centre_y(power));
  expect_damage_frame_whole("hover to the next row");
  move_to(element_x(time) + 40, centre_y(time));
  // The damage-limited frame as the window shows it, for a look.
  host_wm_write_png(0, (std::string(IVRA_BINARY_DIR) + "/tests/settings-damage-hover.png").c_str());
  expect_damage_frame_whole("hover to a far row");
  move_to(995, 695);
  expect_damage_frame_whole("hover off");
}

// Every page: the pointer visits some of its elements one after the other.
TEST_F(DamagePaint, HoverOverThePagesElements) {
  u64 limited = 0, visits = 0;
  for (SettingsPage p : {PAGE_APPEARANCE, PAGE_NETWORK, PAGE_PRESETS, PAGE_SYSTEM, PAGE_MOUSE}) {
    open_page(p);
    for (i64 node : widgets(6)) {
      if (node >= (i64)scene_node_count(ui_scene())) continue;
      u32 id = scene_id(ui_scene(), (u64)node);
      move_to(centre_x(node), centre_y(node));
      ++visits;
      if (frame_damage_last_rects() == 0) continue;  // nothing changed its look, or the change was wide
      ++limited;
      expect_damage_frame_whole("page " + std::to_string(p) + " element " + std::to_string(id));
    }
  }
  EXPECT_GT(limited * 2, visits) << limited << " of " << visits << " hovers were damage-limited";
}

TEST_F(DamagePaint, PressAndFocusRing) {
  open_page(PAGE_MOUSE);
  std::vector<i64> some = widgets(6);
  ASSERT_FALSE(some.empty());
  i64 node = some.back();
  move_to(centre_x(node), centre_y(node));
  host_wm_inject_pointer(0, WIN_EV_PRESS, (u64)centre_x(node), (u64)centre_y(node), 1);
  step();
  if (frame_damage_last_rects()) expect_damage_frame_whole("press");
  host_wm_inject_pointer(0, WIN_EV_RELEASE, (u64)centre_x(node), (u64)centre_y(node), 0);
  step();
  // Focus moves with Tab: the ring leaves one element and reaches the next.
  u64 limited = 0;
  for (int i = 0; i < 6; ++i) {
    host_wm_inject(0, WIN_EV_KEY, win_event_payload(KEY_TAB, 0, 0));
    step();
    if (frame_damage_last_rects() == 0) continue;
    ++limited;
    expect_damage_frame_whole("focus step " + std::to_string(i));
  }
  EXPECT_GT(limited, 0u);
}

// On a translucent window the keep-opaque marks of the damaged part must be
// those of the whole frame.
TEST_F(DamagePaint, TranslucentWindowMarks) {
  theme_set_window_alpha(80);
  theme_set_transparency(THEME_TRANSPARENCY_STRONG);
  ASSERT_LE(theme_window_alpha_effective(), 99u);
  open_page(PAGE_APPEARANCE);
  ui_request_rebuild();
  step();
  i64 mouse = element_find((ElementId)page_nav_id(PAGE_MOUSE));
  i64 power = element_find((ElementId)page_nav_id(PAGE_POWER));
  ASSERT_GE(mouse, 0);
  move_to(element_x(mouse) + 40, centre_y(mouse));
  expect_damage_frame_whole("translucent hover");
  move_to(element_x(power) + 40, centre_y(power));
  expect_damage_frame_whole("translucent hover to the next row");
  theme_set_transparency(THEME_TRANSPARENCY_OFF);
}

// A resize and an explicit request paint whole; a rebuild that changed
// nothing repaints at most the elements that may draw anything. (The
// appearance page scrolls at 900 x 650, and a frame with a scroll area is
// painted whole; the display page does not.)
TEST_F(DamagePaint, LayoutChangesPaintWhole) {
  open_page(PAGE_DISPLAY);
  i64 mouse = element_find((ElementId)page_nav_id(PAGE_MOUSE));
  move_to(element_x(mouse) + 40, centre_y(mouse));
  EXPECT_GT(frame_damage_last_rects(), 0u);
  move_to(995, 695);  // a rebuild forgets the hover until the frame after it
  ui_request_rebuild();
  step();
  if (frame_damage_last_rects() > 0) expect_damage_frame_whole("a rebuild that changed nothing");
  ui_request_repaint_whole();
  step();
  EXPECT_EQ(frame_damage_last_rects(), 0u);
  host_wm_inject_resize(0, 900, 650);
  step();  // the event arrives
  step();  // the canvas follows
  EXPECT_EQ(frame_damage_last_rects(), 0u);
  EXPECT_EQ(canvas_host_width(), 900u);
  i64 power = element_find((ElementId)page_nav_id(PAGE_POWER));
  move_to(element_x(power) + 40, centre_y(power));
  expect_damage_frame_whole("hover after a resize");
  host_wm_inject_resize(0, 1000, 700);
  step();
  step();
}

namespace {

// One pass of the program's loop, at once.
void pass() {
  wlib_wake_within(0);
  main_loop_pass();
}

struct NavBox {
  i64 x0, y0, x1, y1;
};

NavBox nav_box(SettingsPage p) {
  i64 n = element_find((ElementId)page_nav_id(p));
  if (n < 0) return {0, 0, 0, 0};
  return {element_x(n), element_y(n), element_x(n) + element_width(n), element_y(n) + element_height(n)};
}

// The visible navigation row farthest from both given rows, among those
// starting at `below` or lower.
SettingsPage far_from(SettingsPage a, SettingsPage b, i64 below = 0) {
  NavBox ra = nav_box(a), rb = nav_box(b);
  SettingsPage best = a;
  i64 best_gap = -1;
  for (SettingsPage p = 0; p < PAGE_PACKAGE_FIRST; ++p) {
    NavBox r = nav_box(p);
    if (r.x0 >= r.x1 || r.y0 < below) continue;
    i64 da = r.y0 > ra.y1 ? r.y0 - ra.y1 : ra.y0 - r.y1, db = r.y0 > rb.y1 ? r.y0 - rb.y1 : rb.y0 - r.y1;
    i64 gap = da < db ? da : db;
    if (gap > best_gap) {
      best_gap = gap;
      best = p;
    }
  }
  return best;
}

// True when the page is taller than the window: the body row grows and the
// status line (the tree's last node) leaves the window.
bool page_too_tall() {
  i64 status = (i64)scene_node_count(ui_scene()) - 1;
  return element_y(status) >= (i64)canvas_host_height();
}

// True when no damaged rectangle of the last frame reaches the box.
bool left_alone(const NavBox& b) {
  for (u64 i = 0; i < frame_damage_last_rects(); ++i) {
    CanvasRect r = frame_damage_last_rect(i);
    if ((i64)r.x0 < b.x1 && b.x0 < (i64)r.x1 && (i64)r.y0 < b.y1 && b.y0 < (i64)r.y1) return false;
  }
  return true;
}

}  // namespace

// A page switch, by pointer or by key, repaints what changed: the page, its
// header, the navigation rows whose state changed; the other rows are left
// alone. The result equals the frame painted whole, pixel for pixel.
TEST_F(DamagePaint, PageSwitchesRepaintWhatChanged) {
  open_page(PAGE_APPEARANCE);
  struct Case {
    const char* name;
    SettingsPage to;  // for a key, the page next to the current one
    const char* key;  // null: a click on the page's row
  } cases[] = {
      {"click to the network page", PAGE_NETWORK, nullptr},
      {"click to the mouse page", PAGE_MOUSE, nullptr},
      {"click back to the first page", PAGE_APPEARANCE, nullptr},
      {"click to the bridge page", PAGE_BRIDGE, nullptr},
      {"click to the system page", PAGE_SYSTEM, nullptr},
      {"click back to the bridge page", PAGE_BRIDGE, nullptr},
      {"click to the presets page", PAGE_PRESETS, nullptr},
      {"click to the accounts page", PAGE_ACCOUNTS, nullptr},
      {"click to the power page", PAGE_POWER, nullptr},
      {"click to the display page", PAGE_DISPLAY, nullptr},
      {"click to the update page", PAGE_UPDATE, nullptr},
      {"click to the first page", PAGE_APPEARANCE, nullptr},
      {"key down", 0, "Down"},
      {"key down again", 0, "Down"},
      {"key up", 0, "Up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsPage from = page_table.current;
    SettingsPage to = c.key ? page_step(from, c.key[0] == 'D') : c.to;
    ASSERT_NE(to, from);
    // As between pairs of pages: the search field's damage may join that of
    // the first rows, and the page's reaches over the right end of the rows:
    // the text of a row below those is what must stay.
    i64 field = element_find(ID_SEARCH);
    ASSERT_GE(field, 0);
    i64 below = element_y(field) + element_height(field) + 64;
    NavBox row = nav_box(to), far_row = nav_box(far_from(from, to, below));
    far_row.x1 = far_row.x0 + (far_row.x1 - far_row.x0) / 2;
    ASSERT_LT(row.x0, row.x1);
    if (c.key) {
      char bytes[16];
      size_t n = host_wm_key_bytes(c.key, bytes, sizeof bytes);
      ASSERT_TRUE(host_wm_inject_bytes(0, bytes, n));
    } else {
      i64 x = row.x0 + 40, y = (row.y0 + row.y1) / 2;
      host_wm_inject_pointer(0, WIN_EV_MOVE, (u64)x, (u64)y, 0);
      host_wm_inject_pointer(0, WIN_EV_PRESS, (u64)x, (u64)y, 1);
      host_wm_inject_pointer(0, WIN_EV_RELEASE, (u64)x, (u64)y, 0);
    }
    u64 before = ui_state()->frames_painted;
    for (int i = 0; i < 3; ++i) pass();
    ASSERT_EQ(page_table.current, to);
    // A click whose press and release come together is one frame: the new
    // page, with the hover where the pointer rests (no frame of the state in
    // between, none for the hover alone). So is a key that switches the page.
    EXPECT_EQ(ui_state()->frames_painted - before, 1u);
    if (c.key && c.key[0] == 'U')  // the damage-limited frame as the window shows it, for a look
      host_wm_write_png(0, (std::string(IVRA_BINARY_DIR) + "/tests/settings-damage-page-switch.png").c_str());
    // The last pass painted the switch (nothing else happened since); most
    // of the window changes, so it may be painted whole.
    std::string rects;
    for (u64 i = 0; i < frame_damage_last_rects(); ++i) {
      CanvasRect r = frame_damage_last_rect(i);
      rects += " " + std::to_string(r.x0) + "," + std::to_string(r.y0) + "-" + std::to_string(r.x1) + "," +
               std::to_string(r.y1);
    }
    EXPECT_TRUE(left_alone(far_row)) << "the row of a page that took no part was repainted:" << rects << " row y "
                                     << far_row.y0;
    expect_damage_frame_whole(c.name, false);
  }
}

// Typing in the search field filters the navigation (a frame that moves
// most elements is painted whole), and the caret blinks (a frame that
// repaints the field): each frame shows what the whole frame shows.
TEST_F(DamagePaint, SearchTypingAndCaret) {
  open_page(PAGE_APPEARANCE);
  char bytes[16];
  size_t n = host_wm_key_bytes("Ctrl+F", bytes, sizeof bytes);
  ASSERT_TRUE(host_wm_inject_bytes(0, bytes, n));
  for (int i = 0; i < 3; ++i) pass();
  u64 blinks = 0;
  for (const char* typed : {"m", "o", "u"}) {
    ASSERT_TRUE(host_wm_inject_bytes(0, typed, 1));
    for (int i = 0; i < 3; ++i) pass();
    if (frame_damage_last_rects() > 0) expect_damage_frame_whole(std::string("typed ") + typed);
    ui_state()->blink_ms = ui_clock_ms() - 500;  // the blink is due
    step();
    if (frame_damage_last_rects() == 0) continue;
    ++blinks;
    expect_damage_frame_whole(std::string("caret after ") + typed);
  }
  EXPECT_EQ(blinks, 3u) << "a blink repaints the field, not the window";
  n = host_wm_key_bytes("Esc", bytes, sizeof bytes);
  ASSERT_TRUE(host_wm_inject_bytes(0, bytes, n));
  for (int i = 0; i < 3; ++i) pass();
  if (frame_damage_last_rects() > 0) expect_damage_frame_whole("search cleared");
}

// Switches between pairs of pages as the program makes them (the pointer
// resting in an empty corner): a switch whose damage is not most of the
// window (the assistant bridge and the system settings, and others) is
// damage-limited, keeps the rows of pages that took no part, and equals the
// frame painted whole.
TEST_F(DamagePaint, PageSwitchesBetweenPairsOfPages) {
  struct Pair {
    SettingsPage a, b;
    bool limited;  // the page areas leave most of the window alone
  } pairs[] = {
      {PAGE_BRIDGE, PAGE_SYSTEM, true},        {PAGE_SYSTEM, PAGE_RIGHTS, true},
      {PAGE_MOUSE, PAGE_POWER, true},          {PAGE_UPDATE, PAGE_INFO, true},
      {PAGE_APPEARANCE, PAGE_DISPLAY, false},  {PAGE_DISPLAY, PAGE_TIME, false},
      {PAGE_NETWORK, PAGE_PASSWORD, false},
  };
  for (const Pair& p : pairs) {
    open_page(p.a);
    for (SettingsPage to : {p.b, p.a, p.b}) {
      std::string what = "page " + std::to_string(page_table.current) + " to " + std::to_string(to);
      SCOPED_TRACE(what);
      // The search field draws afresh in every compared frame (its caret)
      // and its ink bounds, or their join with the page header's, reach
      // the first rows; the page's reach over the right end of the rows:
      // the text of a row below those is what must stay.
      i64 field = element_find(ID_SEARCH);
      ASSERT_GE(field, 0);
      i64 below = element_y(field) + element_height(field) + 64;
      NavBox far_row = nav_box(far_from(page_table.current, to, below));
      far_row.x1 = far_row.x0 + (far_row.x1 - far_row.x0) / 2;
      page_switch(to);
      move_to(995, 695);
      if (!p.limited && frame_damage_last_rects() == 0) continue;  // painted whole
      std::string rects;
      for (u64 i = 0; i < frame_damage_last_rects(); ++i) {
        CanvasRect r = frame_damage_last_rect(i);
        rects += " " + std::to_string(r.x0) + "," + std::to_string(r.y0) + "-" + std::to_string(r.x1) + "," +
                 std::to_string(r.y1);
      }
      EXPECT_TRUE(left_alone(far_row)) << "the row of a page that took no part was repainted:" << rects;
      expect_damage_frame_whole(what);
    }
  }
}

namespace {

std::string app_folder(u64 i) { return "/apps/tall" + std::to_string(i) + ".prog"; }

}  // namespace

// The apps page with a full list is taller than the window (the body row,
// the navigation column and the page's card grow, the status line leaves
// the window): switched in and out, each frame equals the frame painted
// whole, whichever rectangles it repainted.
TEST_F(DamagePaint, PageTallerThanTheWindowSwitchedInAndOut) {
  for (u64 i = 0; i < 20; ++i) {
    app().root.write(app_folder(i) + "/RIGHTS", "net notify fs.home\n");
    app().root.write(app_folder(i) + "/USAGE", "cpu=3\nwake=1\nsent=10\nreceived=20\ndata=1\n");
  }
  apps_refresh();  // the list as the page reads it when the apps folder changed
  ASSERT_EQ(apps_table.count, APPS_MAX) << apps_table.tool_output;
  open_page(PAGE_MOUSE);
  for (SettingsPage to : {PAGE_APPS, PAGE_MOUSE, PAGE_APPS, PAGE_POWER, PAGE_APPS, PAGE_MOUSE}) {
    std::string what = "page " + std::to_string(page_table.current) + " to " + std::to_string(to);
    SCOPED_TRACE(what);
    page_switch(to);
    move_to(995, 695);
    ASSERT_EQ(page_table.current, to);
    if (to == PAGE_APPS) {
      EXPECT_TRUE(page_too_tall());
    }
    expect_damage_frame_whole(what, false);
  }
  for (u64 i = 0; i < 20; ++i) app().root.remove(app_folder(i));
  apps_refresh();
  EXPECT_EQ(apps_table.count, 3u);
}
