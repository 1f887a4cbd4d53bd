/*
 * Shows which network view each running process has and lets the user change it, along with the
 * fallback. Loading fills netview_list and the start selections, and building then turns them into
 * a table and two pairs of dropdown and button. Each button's action takes its choice from the
 * shared dropdowns.selected, makes the change and reports the outcome in the overview's status
 * line. After an attempted change the list is read again, so it follows what the system holds.
 */
#include "kernel/user/settings/pages/netview_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/netview_list.h"
#include "kernel/user/settings/shell_traces.h"
#include "kernel/user/settings/text_line.h"
#include "lib/base/msg.h"
#include "lib/base/netview.h"
#include "lib/base/sys.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/table.h"

namespace {

constexpr i64 CONTROL_HEIGHT = 28;
constexpr u64 APPLY_WIDTH = 140;
constexpr i64 LIST_HEIGHT = 150;

void apply_button(i64 card, i32 id) {
  button_sized_create(card, msg_text("settings.apply"), id, (i64)layout_clamp_width(APPLY_WIDTH), CONTROL_HEIGHT, false);
}

void dropdown_row(i64 card, const char* label, i32 id, const char* choices) {
  label_create(card, msg_text(label));
  i64 d = dropdown_create(card, dropdown_caption((u64)id, msg_text(choices)), id);
  element_set_size(d, 0, CONTROL_HEIGHT);
}

}  // namespace

// A process's mode starts at the first choice; the fallback shows the
// kernel's.
void netview_load() {
  netview_list_refresh();
  dropdowns.selected[ID_NETVIEW_MODE] = 0;
  dropdowns.selected[ID_NETVIEW_FALLBACK] = netview_fallback_query();
}

void netview_page_build(i64 left, i64) {
  label_create(left, msg_text("settings.netview.label"));
  label_create(left, msg_text("settings.netview.note"));
  table_create_from_lines(left, ID_NETVIEW_LIST, 0, LIST_HEIGHT, 1, netview_list.text);
  a11y_name_set(ID_NETVIEW_LIST, msg_text("settings.netview.a11y.list"));
  dropdown_row(left, "settings.netview.pick", ID_NETVIEW_MODE, "settings.netview.choices");
  apply_button(left, ID_NETVIEW_APPLY);
  dropdown_row(left, "settings.netview.fb.label", ID_NETVIEW_FALLBACK, "settings.netview.fb.choices");
  label_create(left, msg_text("settings.netview.fb.note1"));
  label_create(left, msg_text("settings.netview.fb.note2"));
  apply_button(left, ID_NETVIEW_FALLBACK_APPLY);
}

// Without a process picked only the state is traced.
void netview_apply(i32) {
  i64 row = table_selected_row(ID_NETVIEW_LIST);
  // The cast lets one comparison refuse both a negative row, which becomes a huge number, and a
  // row past the end. With an empty list, count is 0 and no row passes.
  if ((u64)row >= netview_list.count) {
    trace_state();
    return;
  }
  u64 pid = netview_list.pids[row];
  // The position in the choices text is passed on as the mode number, so the order of those
  // choices must match the modes.
  i64 rc = netview_set((i64)pid, dropdowns.selected[ID_NETVIEW_MODE]);
  if (sys_failed(rc)) {
    status_set("settings.status.nv_denied");
  } else {
    text_line(overview.status_line, STATUS_LINE_SLOT).key("settings.status.nv_ok").number(pid);
  }
  // Refreshed after a refusal too, so the table shows the mode in force and not the one asked for.
  netview_list_refresh();
  trace_state();
}

// The file keeps only a fallback the kernel took.
void netview_fallback_apply(i32) {
  u64 value = dropdowns.selected[ID_NETVIEW_FALLBACK];
  i64 rc = netview_fallback_set(value);
  if (sys_failed(rc)) {
    status_set("settings.status.fb_denied");
  } else {
    char name[NETVIEW_NAME_CAP];
    netview_fallback_name(value, name);
    text_line(overview.status_line, STATUS_LINE_SLOT).key("settings.status.fb_ok").text(name);
    netview_conf_write(value);
  }
  netview_list_refresh();
  trace_state();
}
