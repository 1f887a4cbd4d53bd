#include "kernel/user/settings/pages/in_force_page.h"

#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/overview_texts.h"
#include "lib/base/mem.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"

namespace {

// After a read: remembers it, says a service too slow to tell the values,
// and after the frame lays the page out again when the values or the status
// line changed.
void read_done(InForceLater* s, BusResult r, bool changed, bool before_frame) {
  s->known = true;
  if (r == BUS_TIMEOUT) status_set("settings.bus.unread");
  if (before_frame || (!changed && r != BUS_TIMEOUT)) return;
  ui_request_rebuild();
  trace_pending = 1;
}

}  // namespace

void in_force_enter_record(InForceLater* s, BusResult (*load)()) {
  s->due = s->known;
  if (!s->known) read_done(s, load(), false, true);
}

void in_force_tick_record(InForceLater* s, BusResult (*load)(), const void* record, u64 size) {
  if (!s->due || size > IN_FORCE_RECORD_MAX) return;
  // The pass after the frame comes at once, not after the next input.
  wlib_wake_within(0);
  if (ui_state()->rebuild_flag) return;
  s->due = false;
  u8 shown[IN_FORCE_RECORD_MAX];
  mem_copy(shown, record, size);
  BusResult r = load();
  read_done(s, r, __builtin_memcmp(shown, record, size) != 0, false);
}
