// Index of this file
//   entry and the two views' rule
//   actions: open, back, refresh, rights, stop, uninstall
//   layout: the list view, the detail view in two cards
//   trace lines
#include "kernel/user/settings/pages/apps/apps_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/pages/apps/apps_data.h"
#include "kernel/user/settings/shell_traces.h"
#include "kernel/user/settings/trace_lines.h"
#include "lib/base/line_compose.h"
#include "lib/base/msg.h"
#include "lib/base/rights.h"
#include "lib/base/text.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"

namespace {

constexpr i64 BUTTON_HEIGHT = 28;
constexpr i64 GROUP_SPACE = 8;  // between the groups of lines

bool detail_shown() { return apps_table.selected != APPS_NONE && apps_table.selected < apps_table.count; }

// The switches show the table's rights again: a refused or failed change
// leaves the switch where the rights are, not where the click put it.
void right_switches_sync() {
  if (!detail_shown()) return;
  for (u64 b = 0; b < RIGHT_COUNT; b++) {
    i32 id = ID_APP_RIGHT_FIRST + (i32)b;
    if (element_find(id) >= 0) control_value_set(id, apps_right_granted(apps_table.selected, b) ? 1 : 0);
  }
}

void open_app(u64 i) {
  if (i >= apps_table.count) return;
  apps_table.selected = i;
  apps_table.uninstall_armed = 0;
  str_copy_bounded(apps_table.selected_name, apps_table.apps[i].name, APPS_NAME_SLOT);
  apps_diag_named("settings: apps open ", apps_table.apps[i].name);
}

void right_clicked(u64 bit) {
  u64 i = apps_table.selected;
  const AppEntry& a = apps_table.apps[i];
  if ((a.declared >> bit & 1) == 0) {
    apps_diag_named("settings: apps refused ", a.name);
    apps_status_set("settings.apps.fail");
  } else {
    apps_rights_set(i, a.granted ^ (1ull << bit));
  }
  apps_table.uninstall_armed = 0;
}

i64 button(i64 card, const char* key_or_text, i32 id, bool enabled = true) {
  i64 node = button_create(card, key_or_text, id);
  element_set_size(node, 0, BUTTON_HEIGHT);
  if (!enabled) element_set_enabled(node, false);
  return node;
}

void list_view_build(i64 card) {
  if (apps_table.count == 0) label_wrapped_create(card, msg_text("settings.apps.none"));
  // Never listed under a cut name, which could be another app's.
  if (apps_table.names_too_long != 0) label_wrapped_create(card, msg_text("settings.apps.toolong"));
  for (u64 i = 0; i < apps_table.count; i++) button(card, apps_table.row_texts[i], ID_APP_FIRST + (i32)i);
  button(card, msg_text("settings.apps.ref"), ID_APPS_REFRESH);
  label_wrapped_create(card, apps_table.status);
}

void detail_view_build(i64 left, i64 right) {
  u64 i = apps_table.selected;
  const AppEntry& a = apps_table.apps[i];
  apps_detail_texts(i);
  button(left, msg_text("settings.apps.back"), ID_APPS_BACK);
  for (u64 k = 0; k < APPS_DETAIL_LINES; k++) label_wrapped_create(left, apps_table.detail[k]);
  spacer_create(left, 0, GROUP_SPACE);
  label_wrapped_create(left, msg_text("settings.apps.rights"));
  for (u64 b = 0; b < RIGHT_COUNT; b++) {
    if (b == APPS_RIGHT_NOTIFY || (a.declared >> b & 1) == 0) continue;
    toggle_row_create(left, right_name_at(b), ID_APP_RIGHT_FIRST + (i32)b, apps_right_granted(i, b));
  }
  label_wrapped_create(left, apps_table.rights_note);

  i64 notify = toggle_row_create(right, msg_text("settings.apps.noti"), ID_APP_NOTIFY,
                                 apps_right_granted(i, APPS_RIGHT_NOTIFY));
  if ((a.declared >> APPS_RIGHT_NOTIFY & 1) == 0) element_set_enabled(notify, false);
  button(right, msg_text("settings.apps.stop"), ID_APP_STOP);
  button(right, msg_text(apps_table.uninstall_armed ? "settings.apps.uninst2" : "settings.apps.uninst"),
         ID_APP_UNINSTALL);
  button(right, msg_text("settings.apps.clear"), ID_APP_CLEAR, false);
  label_wrapped_create(right, msg_text("settings.apps.clearnote"));
  button(right, msg_text("settings.apps.energy"), ID_APP_ENERGY, false);
  button(right, msg_text("settings.apps.pause"), ID_APP_PAUSE, false);
  label_wrapped_create(right, apps_table.status);
}

// The trace letters: row or bit i is "a" + i.
void trace_lettered(const char* stem, u64 i, i32 id) {
  char name[8];
  u64 n = str_copy_bounded(name, stem, sizeof name - 1);
  name[n] = (char)('a' + i);
  name[n + 1] = 0;
  trace_element_rect(name, (u64)id);
}

u64 field_append(u64 p, const char* key, u64 value) { return line_buf_append_decimal(line_buf_append(p, key), value); }

// The list view from the table as it is; the tool runs after that frame
// when the apps may have changed since it last ran.
void list_view_show() {
  apps_table.selected = APPS_NONE;
  apps_table.uninstall_armed = 0;
  if (apps_list_stale()) apps_table.refresh_due = 1;
}

}  // namespace

// ---- Entry --------------------------------------------------------------------------------

void apps_page_enter(SettingsPage) {
  apps_table.status[0] = 0;
  list_view_show();
}

void apps_page_tick() {
  AppsTable& t = apps_table;
  // Another program installed or removed an app, or changed the rights,
  // while the page is shown. Without a watch the list is read on entry only.
  if (t.refresh_due == 0 && apps_list_changed()) t.refresh_due = 1;
  if (t.refresh_due == 0) return;
  wlib_wake_within(0);
  // The frame of the table as it is goes out first.
  if (ui_state()->rebuild_flag) return;
  apps_refresh();
  right_switches_sync();
  page_relayout_request();
  // The tree follows the table before this pass's input is routed: a row's
  // id names the row of the table it shows.
  ui_rebuild_if_requested();
}

bool apps_page_two_columns() { return detail_shown(); }

void page_relayout_request() {
  ui_request_rebuild();
  trace_pending = 1;
}

// ---- Actions ------------------------------------------------------------------------------

void apps_click(i32 id) {
  apps_table.status[0] = 0;
  if (id >= ID_APP_FIRST && id <= ID_APP_LAST) {
    open_app((u64)(id - ID_APP_FIRST));
  } else if (id == ID_APPS_BACK) {
    list_view_show();
  } else if (id == ID_APPS_REFRESH) {
    apps_refresh();
  } else if (detail_shown()) {
    if (id >= ID_APP_RIGHT_FIRST && id <= ID_APP_RIGHT_LAST) {
      right_clicked((u64)(id - ID_APP_RIGHT_FIRST));
    } else if (id == ID_APP_STOP) {
      apps_table.uninstall_armed = 0;
      apps_stop(apps_table.selected);
    } else if (id == ID_APP_UNINSTALL) {
      if (apps_table.uninstall_armed == 0) {
        apps_table.uninstall_armed = 1;
      } else {
        apps_uninstall(apps_table.selected);
      }
    }
  }
  right_switches_sync();
  page_relayout_request();
}

// ---- Layout -------------------------------------------------------------------------------

void apps_page_build(i64 left, i64 right) {
  label_wrapped_create(left, msg_text("settings.apps.title"));
  label_wrapped_create(left, msg_text("settings.apps.note"));
  spacer_create(left, 0, GROUP_SPACE);
  if (detail_shown()) {
    detail_view_build(left, right);
  } else {
    list_view_build(left);
  }
}

// ---- Traces -------------------------------------------------------------------------------

void trace_apps_page() {
  const AppsTable& t = apps_table;
  if (!detail_shown()) {
    line_buf_write(field_append(line_buf_append(0, "settings: apps list"), " n=", t.count));
    for (u64 i = 0; i < t.count; i++) {
      trace_lettered("apl", i, ID_APP_FIRST + (i32)i);
      u64 p = line_buf_append(line_buf_append(0, "settings: apps row "), t.apps[i].name);
      p = field_append(p, " mask=", t.apps[i].granted);
      p = field_append(p, " ceil=", t.apps[i].declared);
      line_buf_write(field_append(p, " cpu=", t.apps[i].cpu));
    }
    trace_element_rect("apfr", ID_APPS_REFRESH);
    return;
  }
  const AppEntry& a = t.apps[t.selected];
  u64 p = line_buf_append(line_buf_append(0, "settings: apps detail "), a.name);
  p = field_append(p, " mask=", a.granted);
  p = field_append(p, " ceil=", a.declared);
  p = field_append(p, " data=", a.data);
  line_buf_write(field_append(p, " arm=", t.uninstall_armed));
  for (u64 b = 0; b < RIGHT_COUNT; b++) trace_lettered("apr", b, ID_APP_RIGHT_FIRST + (i32)b);
  trace_element_rect("apbk", ID_APPS_BACK);
  trace_element_rect("apsp", ID_APP_STOP);
  trace_element_rect("apun", ID_APP_UNINSTALL);
  trace_element_rect("apcl", ID_APP_CLEAR);
  trace_element_rect("apen", ID_APP_ENERGY);
  trace_element_rect("appa", ID_APP_PAUSE);
}
