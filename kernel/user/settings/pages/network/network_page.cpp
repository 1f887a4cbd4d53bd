#include "kernel/user/settings/pages/network/network_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/main_loop.h"
#include "lib/base/sys.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"

namespace {

// Both start at the clock reading of the loop's start, so that the first
// look after a pause runs both at once.
struct NetTimers {
  bool started;
  u64 last_sample_tick;
  u64 last_ping_tick;
};
NetTimers timers;

constexpr u64 ADDRESS_FIXED = 1;  // the address mode until the page is applied

}  // namespace

void network_load() { dropdowns.selected[ID_ADDRESS_MODE] = ADDRESS_FIXED; }

void network_first_frame() {
  net_refresh_texts();
  ui_request_rebuild();
}

void network_timers() {
  if (!timers.started) {
    timers.last_sample_tick = timers.last_ping_tick = main_loop_start_ticks();
    timers.started = true;
  }
  u64 now = sys_clock_ticks();
  if (now >= timers.last_sample_tick + NET_SAMPLE_TICKS) {
    net_sample_traffic();
    if (now >= timers.last_ping_tick + NET_PING_TICKS) {
      net_probe_rtt();
      timers.last_ping_tick = now;
    }
    u64 before = net_texts_hash();
    net_refresh_texts();
    if (net_texts_hash() != before) ui_request_rebuild();
    timers.last_sample_tick = now;
  }
  // Ticks are 10 ms; the ping may have taken some.
  now = sys_clock_ticks();
  u64 due = timers.last_sample_tick + NET_SAMPLE_TICKS;
  wlib_wake_within(due > now ? (due - now) * 10 : 0);
}

// The address actions and the page's elements come with its content.
void address_apply(i32) {}
void address_confirm(i32) {}
void network_page_build(i64, i64) {}
