/*
 * Writes what the window shows as text lines: where elements lie, how the layout stands and the
 * state of the current page. Some lines are composed in the shared line buffer and written whole,
 * others are put out piece by piece and ended by a newline. trace_quiet_pass and trace_first_frame
 * are the two complete runs: they gather the output of the single traces into one write and hold a
 * snapshot, which the rectangle traces read through traced_node and client_position. Called
 * outside such a run, the same traces ask the scene and the window directly.
 */
#include "kernel/user/settings/shell_traces.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "kernel/user/settings/trace_lines.h"
#include "lib/base/file.h"
#include "lib/base/print.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/traces.h"
#include "lib/qexapp/ui_state.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"
#include "lib/wlib/window.h"

namespace {

u64 host_window() { return (u64)ui_window(); }

// While a whole trace runs neither the scene nor the window changes: the
// nodes of the fixed ids (some 200 looked up per trace) are found in one walk
// of the scene, and the window's client position is asked once, not for
// every line.
struct TraceSnapshot {
  // True only while a SnapshotTaken lives; the other fields mean nothing when it is false.
  bool taken;
  // Indexed by the element id itself, hence the one extra entry.
  i64 fixed_nodes[ID_FIXED_LAST + 1];
  u64 client_x, client_y;
};
TraceSnapshot g_snapshot;

// Fills the snapshot for the scope it is declared in. Its end must clear the flag, or a later
// trace would read nodes and a position from before a scene change.
struct SnapshotTaken {
  SnapshotTaken() {
    element_find_all(g_snapshot.fixed_nodes, ID_FIXED_LAST + 1);
    u64 win = host_window();
    g_snapshot.client_x = wlib_window_client_x(win);
    g_snapshot.client_y = wlib_window_client_y(win);
    g_snapshot.taken = true;
  }
  ~SnapshotTaken() { g_snapshot.taken = false; }
};

// Ids above the fixed range have no entry in the snapshot and are looked up each time. A negative
// result means that the element is not in the scene.
i64 traced_node(u64 id) {
  if (g_snapshot.taken && id <= (u64)ID_FIXED_LAST) return g_snapshot.fixed_nodes[id];
  return element_find((ElementId)id);
}

void client_position(u64* cx, u64* cy) {
  if (g_snapshot.taken) {
    *cx = g_snapshot.client_x;
    *cy = g_snapshot.client_y;
    return;
  }
  u64 win = host_window();
  *cx = wlib_window_client_x(win);
  *cy = wlib_window_client_y(win);
}

// A negative coordinate turns into a huge unsigned one here, -1 into 2^64 - 1, which trace_rect_at
// takes as not placed and leaves out.
void trace_node_rect(const char* name, i64 node) {
  trace_rect(name, (u64)element_x(node), (u64)element_y(node), (u64)element_width(node), (u64)element_height(node));
}

}  // namespace

// Takes client coordinates; the client position is added only for ax and ay. With the client area
// at 24, x=10 is written with ax=34.
void trace_rect(const char* name, u64 x, u64 y, u64 w, u64 h) {
  u64 cx, cy;
  client_position(&cx, &cy);
  trace_rect_at(name, x, y, w, h, cx, cy);
}

void trace_element_rect(const char* name, u64 id) {
  i64 node = traced_node(id);
  if (node >= 0) trace_node_rect(name, node);
}

void trace_cards() {
  // The card variables hold the node plus one, so that 0 can mean "no card" while node 0 stays
  // usable: a stored 5 is node 4.
  if (card_left_node != 0) trace_node_rect("kartel", (i64)card_left_node - 1);
  if (card_right_node != 0) trace_node_rect("karter", (i64)card_right_node - 1);
}

void trace_nav_tabs() {
  u64 cx, cy;
  client_position(&cx, &cy);
  for (SettingsPage i = 0; i < PAGE_BUILTIN_COUNT; i++) {
    i64 node = traced_node(page_nav_id(i));
    if (node < 0) continue;
    u64 x = (u64)element_x(node), y = (u64)element_y(node);
    // This line does not pass through trace_rect_at, so the test for unplaced coordinates is made
    // here as well.
    if (x > TRACE_NOT_PLACED_ABOVE || y > TRACE_NOT_PLACED_ABOVE) continue;
    u64 w = (u64)element_width(node), h = (u64)element_height(node);
    const char* title = page_title(i);
    u64 nv = str_len(title);
    u64 tw = wlib_text_width(0, wlib_font_px(), title, nv);
    u64 p = line_buf_append_decimal(line_buf_append(0, "wlib: tab i="), i);
    p = line_buf_append_rect(p, x, y, w, h, cx, cy);
    // nq is an estimate from the average width per byte. A title of 10 bytes and 100 pixels in a
    // row 96 wide gives 10 * 80 / 100 = 8; from a width of 116 on it is the full 10.
    p = line_buf_append_decimal(line_buf_append(p, " nq="), nav_title_fit(nv, tw, w));
    p = line_buf_append_decimal(line_buf_append(p, " nv="), nv);
    p = line_buf_append(line_buf_append(p, " t="), title);
    line_buf_write(p);
  }
}

void trace_toolkit_bridge() {
  u64 p = line_buf_append_decimal(line_buf_append(0, "settings: qex ok="), qexb_ok_count());
  p = line_buf_append_decimal(line_buf_append(p, " no="), qexb_no_count());
  p = line_buf_append_decimal(line_buf_append(p, " grund="), qexb_no_reasons());
  line_buf_write(p);
}

void trace_element_count() {
  // No part of the program counts elements for this line; it carries 0.
  u64 p = line_buf_append_decimal(line_buf_append(0, "settings: elemente n="), 0);
  p = line_buf_append_decimal(line_buf_append(p, " max="), TRACE_ELEMENT_MAX);
  line_buf_write(p);
}

void trace_bracket(const char* open, const char* text) {
  trace_text(open);
  trace_text(text);
  trace_text("]");
}

void trace_menu_open(u64 id, u64 x, u64 y, u64 rows) {
  trace_pair("settings: menu open i=", (i64)id);
  trace_pair(" x=", (i64)x);
  trace_pair(" y=", (i64)y);
  trace_pair(" rows=", (i64)rows);
  trace_pair(" rh=", (i64)POPUP_TRACE_ROW);
  trace_newline();
}

void trace_menu_took(u64 id, u64 row) {
  trace_pair("settings: menu took i=", (i64)id);
  trace_pair(" row=", (i64)row);
  trace_newline();
}

void trace_state() {
  trace_pair("settings: stand reiter=", (i64)page_table.current);
  trace_pair(" schemas=", (i64)scheme_count());
  trace_pair(" geschrieben=", (i64)file_write_count);
  trace_bracket(" status=[", overview.status_line);
  const PageRow& r = page_row(page_table.current);
  // A page's own figures belong to the same line, so its hook runs before the newline. Pages
  // without one leave it null.
  if (r.trace_state) r.trace_state();
  trace_newline();
}

void trace_page_elements() {
  char name[8];
  for (SettingsPage p = 0; p < PAGE_BUILTIN_COUNT; p++) {
    text_append(name, 0, "tab");
    // Page 0 becomes "taba", page 2 "tabc". The append rewrites the prefix in each round, and the
    // letter then goes over its end.
    name[3] = (char)('a' + p);
    name[4] = 0;
    trace_element_rect(name, page_nav_id(p));
  }
  // j counts the pages after the built-in ones, so their letters start again at "a": the first is
  // "ptaba".
  for (u64 j = 0; PAGE_BUILTIN_COUNT + j < page_count(); j++) {
    text_append(name, 0, "ptab");
    name[4] = (char)('a' + j);
    name[5] = 0;
    trace_element_rect(name, ID_PACKAGE_NAV_FIRST + j);
  }
  const PageRow& r = page_row(page_table.current);
  for (const TraceName& n : r.trace_names) trace_element_rect(n.name, n.id);
  if (r.trace_more) r.trace_more();
}

void trace_layout() {
  u64 s = ui_scale();
  u64 w = ui_canvas_width();
  // The canvas width is unscaled, so each measure is multiplied here. At scale 2 and width 400
  // this gives x=16, y=16, w=768, h=56. A canvas narrower than 16 gives width 0 instead of
  // wrapping round.
  trace_rect("waa", 8 * s, 8 * s, s * (w > 16 ? w - 16 : 0), 28 * s);
  char name[4];
  for (i32 id = 1; id <= ID_FIXED_LAST; id++) {
    // The navigation rows are left to trace_nav_tabs and trace_page_elements. Of the others, id 30
    // is named "wbe": 30 / 26 is 1, the remainder 4.
    if (id >= ID_NAV_FIRST && id <= ID_NAV_LAST) continue;
    trace_id_name(name, id);
    trace_element_rect(name, id);
  }
  // Content height, viewport height and offset must come from the same scroll area: number 1 when
  // only the navigation is shown, otherwise 0.
  u64 area = layout_nav_only() ? 1 : 0;
  trace_pair("settings: layout nav=", layout_is_narrow() ? 1 : 0);
  trace_pair(" detail=", page_view_shown);
  trace_pair(" scroll=", layout_scrolls() ? 1 : 0);
  trace_pair(" content=", scroll_area_content_height(area));
  trace_pair(" view=", scroll_area_viewport_height(area));
  trace_pair(" off=", scroll_area_offset(area));
  trace_newline();
  trace_cards();
  trace_nav_tabs();
  trace_button_elements();
  trace_radius_roles();
  trace_text_elements();
  pages_trace_theme();
}

void trace_quiet_pass() {
  SnapshotTaken snapshot;
  print_gather_begin();
  trace_layout();
  trace_page_elements();
  trace_state();
  print_gather_end();
}

void trace_first_frame(u64 window_w, u64 window_h) {
  print_gather_begin();
  // All pages write their heads before the window line, and only then does the second loop run
  // their first-frame hooks.
  for (const PageRow& r : page_rows())
    if (r.first_frame_head) r.first_frame_head();
  u64 win = host_window();
  trace_pair("settings: rect name=win x=", (i64)wlib_window_x(win));
  trace_pair(" y=", (i64)wlib_window_y(win));
  trace_pair(" w=", (i64)window_w);
  trace_pair(" h=", (i64)window_h);
  trace_newline();
  for (const PageRow& r : page_rows())
    if (r.first_frame) r.first_frame();
  trace_element_count();
  trace_toolkit_bridge();
  trace_state();
  // Taken only now because the page hooks above may take steps of their own; nodes found before
  // them could be out of date.
  SnapshotTaken snapshot;
  trace_layout();
  trace_page_elements();
  print_gather_end();
}
