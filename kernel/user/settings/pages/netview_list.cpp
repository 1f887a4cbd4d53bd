/*
 * Rebuilds the shared netview_list from the process table: one text line per running process, with
 * its pid and mode name, and the pids in the same order, so line n belongs to pids[n].
 */
#include "kernel/user/settings/pages/netview_list.h"

#include "kernel/user/settings/text_line.h"
#include "lib/base/netview.h"
#include "lib/base/sys.h"

NetViewList netview_list;

void netview_list_refresh() {
  NetViewList& l = netview_list;
  l.count = 0;
  TextLine t = text_line(l.text, NETVIEW_LIST_TEXT);
  // Tested before each line, so the last one may end past NETVIEW_LIST_FILL.
  for (u64 slot = 0; slot < PROC_TABLE_SLOTS && t.pos < NETVIEW_LIST_FILL; slot++) {
    i64 in_use = sys_call(KSYS_PROC_TABLE, slot, PROC_FIELD_IN_USE);
    if (sys_failed(in_use) || in_use == 0) continue;
    if (sys_call(KSYS_PROC_TABLE, slot, PROC_FIELD_STATE) != (i64)PROC_STATE_RUNNING) continue;
    i64 pid = sys_call(KSYS_PROC_TABLE, slot, PROC_FIELD_PID);
    char mode[NETVIEW_NAME_CAP];
    netview_mode_name(netview_query(pid), mode);
    l.pids[l.count++] = (u64)pid;
    t.number((u64)pid).text(" ").text(mode).text("\n");
  }
}
