#include "kernel/user/settings/shell_traces.h"

#include "kernel/user/settings/pages/accounts_page.h"
#include "kernel/user/settings/pages/appearance/appearance_page.h"
#include "kernel/user/settings/build.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/page_controls.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/package_pages.h"
#include "kernel/user/settings/pages/presets_page.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "kernel/user/settings/trace_lines.h"
#include "lib/base/file.h"
#include "lib/base/print.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/traces.h"
#include "lib/qexapp/ui_state.h"
#include "lib/theme/presets.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"
#include "lib/wlib/window.h"

namespace {

u64 host_window() { return (u64)ui_window(); }

void trace_node_rect(const char* name, i64 node) {
  trace_rect(name, (u64)element_x(node), (u64)element_y(node), (u64)element_width(node), (u64)element_height(node));
}

struct NamedId {
  const char* name;
  u64 id;
};

template <u64 N>
void trace_names(const NamedId (&names)[N]) {
  for (const NamedId& n : names) trace_element_rect(n.name, n.id);
}

// " key=[" text "]", switched.
void trace_bracket(const char* open, const char* text) {
  trace_text(open);
  trace_text(text);
  trace_text("]");
}

constexpr NamedId POWER_NAMES[] = {{"plidb", 103}, {"plida", 104}, {"pscrb", 107}, {"pscra", 108},
                                   {"psbyb", 109}, {"psbya", 114}, {"pprofb", 105}, {"pprofa", 106}};
constexpr NamedId INFO_NAMES[] = {{"ibexp", 116}};
constexpr NamedId MOUSE_NAMES[] = {{"mspeed", 100}, {"maccel", 101}, {"mnat", 102}, {"mges", 115}, {"mfps", 122}};
constexpr NamedId ACCOUNT_NAMES[] = {{"kdev", 97}, {"kbook", 117}};
constexpr NamedId FIRST_FRAME_NAMES[] = {{"edge", 12}, {"size", 13}, {"autohide", 14}, {"ontop", 15}, {"apply", 8}};

}  // namespace

void trace_rect(const char* name, u64 x, u64 y, u64 w, u64 h) {
  u64 win = host_window();
  trace_rect_at(name, x, y, w, h, wlib_window_client_x(win), wlib_window_client_y(win));
}

void trace_element_rect(const char* name, u64 id) {
  i64 node = element_find((ElementId)id);
  if (node >= 0) trace_node_rect(name, node);
}

void trace_cards() {
  if (card_left_node != 0) trace_node_rect("kartel", (i64)card_left_node - 1);
  if (card_right_node != 0) trace_node_rect("karter", (i64)card_right_node - 1);
}

void trace_nav_tabs() {
  u64 win = host_window();
  u64 cx = wlib_window_client_x(win), cy = wlib_window_client_y(win);
  for (SettingsPage i = 0; i < PAGE_BUILTIN_COUNT; i++) {
    i64 node = element_find((ElementId)page_nav_id(i));
    if (node < 0) continue;
    u64 x = (u64)element_x(node), y = (u64)element_y(node);
    if (x > TRACE_NOT_PLACED_ABOVE || y > TRACE_NOT_PLACED_ABOVE) continue;
    u64 w = (u64)element_width(node), h = (u64)element_height(node);
    const char* title = page_title(i);
    u64 nv = str_len(title);
    u64 tw = wlib_text_width(0, wlib_font_px(), title, nv);
    u64 p = line_buf_append_decimal(line_buf_append(0, "wlib: tab i="), i);
    p = line_buf_append_rect(p, x, y, w, h, cx, cy);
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

void trace_menu_open(u64 id, u64 x, u64 y, u64 rows) {
  trace_text("settings: menu open i=");
  trace_number((i64)id);
  trace_text(" x=");
  trace_number((i64)x);
  trace_text(" y=");
  trace_number((i64)y);
  trace_text(" rows=");
  trace_number((i64)rows);
  trace_text(" rh=");
  trace_number((i64)POPUP_TRACE_ROW);
  trace_newline();
}

void trace_menu_took(u64 id, u64 row) {
  trace_text("settings: menu took i=");
  trace_number((i64)id);
  trace_text(" row=");
  trace_number((i64)row);
  trace_newline();
}

void trace_state() {
  trace_text("settings: stand reiter=");
  trace_number((i64)page_table.current);
  trace_text(" schemas=");
  trace_number((i64)scheme_count());
  trace_text(" geschrieben=");
  trace_number((i64)file_write_count);
  trace_bracket(" status=[", overview.status_line);
  if (page_table.current == PAGE_ACCOUNTS) {
    trace_bracket(" konto=[", accounts_lines.status_line);
    trace_bracket(" book=[", accounts_lines.booking_line);
  } else if (page_table.current >= PAGE_PACKAGE_FIRST) {
    trace_bracket(" pkg=[", package_page_status(page_table.current - PAGE_PACKAGE_FIRST));
  }
  trace_newline();
}

void trace_page_elements() {
  char name[8];
  for (SettingsPage p = 0; p < PAGE_BUILTIN_COUNT; p++) {
    text_append(name, 0, "tab");
    name[3] = (char)('a' + p);
    name[4] = 0;
    trace_element_rect(name, page_nav_id(p));
  }
  for (u64 j = 0; j < package_page_count && j < PAGE_PACKAGE_MAX; j++) {
    text_append(name, 0, "ptab");
    name[4] = (char)('a' + j);
    name[5] = 0;
    trace_element_rect(name, NAV_ID_PACKAGE_FIRST + j);
  }
  switch (page_table.current) {
    case PAGE_SYSTEM: {
      const PageControls& c = page_controls;
      const NamedId names[] = {{"stab", c.system_list},  {"sent", c.system_value}, {"sset", c.system_set},
                               {"sconf", c.system_confirm}, {"sundo", c.system_undo}};
      trace_names(names);
      // Written always, in three pieces.
      print_str("settings: rowh=");
      print_int((i64)table_row_height((ElementId)c.system_list));
      print_newline();
      break;
    }
    case PAGE_POWER: trace_names(POWER_NAMES); break;
    case PAGE_INFO: trace_names(INFO_NAMES); break;
    case PAGE_MOUSE: trace_names(MOUSE_NAMES); break;
    case PAGE_ACCOUNTS: trace_names(ACCOUNT_NAMES); break;
    case PAGE_DISPLAY: {
      const NamedId names[] = {{"dbright", page_controls.display_brightness}, {"dapply", page_controls.display_apply}};
      trace_names(names);
      break;
    }
    case PAGE_NETWORK: {
      const PageControls& c = page_controls;
      const NamedId names[] = {{"nmode", c.net_mode}, {"napply", c.net_apply}, {"nconf", c.net_confirm}};
      trace_names(names);
      break;
    }
    case PAGE_UPDATE: {
      const PageControls& c = page_controls;
      const NamedId names[] = {{"ucheck", c.update_check},   {"uinst", c.update_install},
                               {"uchan", c.update_channel},  {"uauto", c.update_auto},
                               {"uback", c.update_rollback}, {"uconf", c.update_confirm},
                               {"schk", c.update_system_check}, {"sinst", c.update_system_install}};
      trace_names(names);
      break;
    }
    case PAGE_RIGHTS: {
      const PageControls& c = page_controls;
      const NamedId names[] = {{"rtab", c.rights_rules}, {"rctab", c.rights_activity}, {"rrev", c.rights_revoke},
                               {"rqul", c.rights_grant}, {"rblk", c.rights_block}};
      trace_names(names);
      break;
    }
    default: break;
  }
}

void trace_layout() {
  u64 s = ui_scale();
  u64 w = ui_canvas_width();
  trace_rect("waa", 8 * s, 8 * s, s * (w > 16 ? w - 16 : 0), 28 * s);
  char name[4];
  for (u64 id = 1; id <= 199; id++) {
    if (id >= NAV_ID_FIRST && id <= NAV_ID_LAST) continue;
    trace_id_name(name, id);
    trace_element_rect(name, id);
  }
  u64 area = layout_nav_only() ? 1 : 0;
  trace_text("settings: layout nav=");
  trace_number(layout_is_narrow() ? 1 : 0);
  trace_text(" detail=");
  trace_number(page_view_shown);
  trace_text(" scroll=");
  trace_number(layout_scrolls() ? 1 : 0);
  trace_text(" content=");
  trace_number(scroll_area_content_height(area));
  trace_text(" view=");
  trace_number(scroll_area_viewport_height(area));
  trace_text(" off=");
  trace_number(scroll_area_offset(area));
  trace_newline();
  trace_cards();
  trace_nav_tabs();
  trace_button_elements();
  trace_radius_roles();
  trace_text_elements();
  trace_glass();
}

void trace_first_frame(u64 window_w, u64 window_h) {
  trace_presets();
  u64 shown = preset_page.preset_count < PRESET_TILES ? preset_page.preset_count : PRESET_TILES;
  trace_text("settings: tiles n=");
  trace_number((i64)preset_page.preset_count);
  trace_text(" shown=");
  trace_number((i64)shown);
  trace_text(" acct=");
  trace_number(presets_user_dir_ready() ? 1 : 0);
  trace_newline();
  u64 win = host_window();
  trace_text("settings: rect name=win x=");
  trace_number((i64)wlib_window_x(win));
  trace_text(" y=");
  trace_number((i64)wlib_window_y(win));
  trace_text(" w=");
  trace_number((i64)window_w);
  trace_text(" h=");
  trace_number((i64)window_h);
  trace_newline();
  trace_names(FIRST_FRAME_NAMES);
  trace_taskbar();
  trace_element_count();
  trace_toolkit_bridge();
  trace_state();
  trace_layout();
  trace_page_elements();
}
