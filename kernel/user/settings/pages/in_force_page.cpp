#include "kernel/user/settings/pages/in_force_page.h"

#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/overview_texts.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"

bool in_force_enter(InForceLater* s) {
  s->due = s->known;
  return !s->known;
}

bool in_force_due(InForceLater* s) {
  if (!s->due) return false;
  // The pass after the frame comes at once, not after the next input.
  wlib_wake_within(0);
  if (ui_state()->rebuild_flag) return false;
  s->due = false;
  return true;
}

void in_force_read(InForceLater* s, BusResult r, bool changed, bool before_frame) {
  s->known = true;
  if (r == BUS_TIMEOUT) status_set("settings.bus.unread");
  if (before_frame || (!changed && r != BUS_TIMEOUT)) return;
  ui_request_rebuild();
  trace_pending = 1;
}
